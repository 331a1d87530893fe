/*
 * Reads CSV records from a device in chunks, decoding as it goes. The constructor settles the
 * encoding, then reads until a first line is there to find the separator in. next calls parse on
 * the text from m_pos; when the text breaks off inside a record, parse answers NeedMore, fill adds
 * a chunk and the record is parsed again from its start. m_atEnd tells parse that the end of the
 * text is the end of the file.
 */
#include "goodsfile/csvreader.h"

#include "core/failure.h"

#include <QIODevice>

namespace {

constexpr qint64 chunkBytes = 256 * 1024;
// No catalogue record comes near this; a file that makes one has lost a closing quote.
constexpr qsizetype recordLimit = 1024 * 1024;

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Line breaks in text[from, to): LF, CRLF and a lone CR count one each.
qint64 lineBreaks(const QString& text, qsizetype from, qsizetype to) {
    qint64 count = 0;
    // The CR of a CRLF is passed over and its LF counted, so "a\r\nb" has one break.
    for (qsizetype i = from; i < to; ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++count;
    return count;
}

bool isBlank(const QStringList& fields) {
    for (const QString& field : fields)
        if (!field.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

CsvReader::CsvReader(QIODevice& device, std::optional<TextEncoding> encoding) : m_device(device) {
    // peek leaves the bytes in the device, so the first fill reads them again from the beginning.
    const QByteArray start = m_device.peek(64 * 1024);
    m_encoding = encoding ? *encoding : detectEncoding(start);
    checkIsText(start, m_encoding);
    m_decoder = QStringDecoder(converterName(m_encoding));
    if (!m_decoder.isValid())
        throw Failure(QStringLiteral("本机不能读取编码 ") + encodingCaption(m_encoding));
    while (!m_atEnd && lineBreaks(m_text, 0, m_text.size()) == 0 && m_text.size() < recordLimit)
        fill();
    m_separator = detectSeparator();
}

bool CsvReader::fill() {
    if (m_atEnd)
        return false;
    // Drops the records already returned, so m_text holds little more than the unfinished one.
    // Positions taken before the call are no longer valid.
    m_text.remove(0, m_pos);
    m_pos = 0;
    const QByteArray bytes = m_device.read(chunkBytes);
    m_bytesRead += bytes.size();
    // The decoder keeps its state between calls, so a character cut by the end of a chunk is
    // completed by the next.
    const QString text = m_decoder(bytes);
    m_text += text;
    if (bytes.isEmpty())
        m_atEnd = true;
    // ICU's GB18030 decoder puts U+FFFD for bytes it cannot read without reporting an error;
    // in a catalogue the character means damage either way.
    if (m_decoder.hasError() || text.contains(QChar::ReplacementCharacter))
        throw Failure(QStringLiteral("第 %1 行附近的内容不是有效的 %2 文本, 请用 --encoding 指定文件的编码。")
                          .arg(m_line)
                          .arg(encodingCaption(m_encoding)));
    return true;
}

QChar CsvReader::detectSeparator() const {
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        const QChar c = m_text[i];
        // A doubled quote switches twice and changes nothing, so separators inside quoted captions
        // are not counted.
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (isLineEnd(c))
            break;
        else if (c == u',')
            ++commas;
        else if (c == u';')
            ++semicolons;
        else if (c == u'\t')
            ++tabs;
    }
    // A tab must outnumber the commas and at least equal the semicolons. Commas win a tie with
    // semicolons, and a line with no separator at all gets the comma.
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

bool CsvReader::next(CsvRecord& record) {
    for (;;) {
        if (m_pos >= m_text.size() && !fill())
            return false;
        // fill can succeed without adding text, as on the read that finds the end; the next round
        // then returns false.
        if (m_pos >= m_text.size())
            continue;
        // parse moves these copies. m_pos and m_line change only once a record is complete, so a
        // retry starts from the same place.
        qsizetype pos = m_pos;
        qint64 line = m_line;
        record.line = line;
        record.fields.clear(); // keeps its capacity for the next record
        record.unclosedQuote = false;
        if (parse(pos, line, record) == Parse::NeedMore) {
            if (m_text.size() - m_pos > recordLimit)
                throw Failure(QStringLiteral("第 %1 行起的记录超过 1 MB, 可能少了一个右引号。").arg(m_line));
            // The result can be ignored: parse asks for more only while m_atEnd is false.
            fill();
            continue;
        }
        m_pos = pos;
        m_line = line;
        // Blank records are skipped after m_line has moved on, so later line numbers stay right.
        if (!isBlank(record.fields))
            return true;
    }
}

CsvReader::Parse CsvReader::parse(qsizetype& pos, qint64& line, CsvRecord& record) const {
    const qsizetype size = m_text.size();
    for (;;) {
        QString field;
        // A quote opens a quoted field only as the first character; in 5" it is ordinary text.
        if (pos < size && m_text[pos] == u'"') {
            if (quotedField(pos, line, field, record) == Parse::NeedMore)
                return Parse::NeedMore;
        }
        const qsizetype start = pos;
        while (pos < size && m_text[pos] != m_separator && !isLineEnd(m_text[pos]))
            ++pos;
        // More of the field may follow in the next chunk.
        if (pos == size && !m_atEnd)
            return Parse::NeedMore;
        // Text after a closing quote stays with the field, as spreadsheet programs read it.
        field += QStringView(m_text).sliced(start, pos - start);
        record.fields.append(field);
        if (pos == size)
            return Parse::Complete;
        if (m_text[pos] == m_separator) {
            ++pos;
            continue;
        }
        if (m_text[pos] == u'\r') {
            // The LF of a CRLF may be in the next chunk; ending the record now would count that LF
            // as a line of its own.
            if (pos + 1 == size && !m_atEnd)
                return Parse::NeedMore;
            if (pos + 1 < size && m_text[pos + 1] == u'\n')
                ++pos;
        }
        ++pos;
        ++line;
        return Parse::Complete;
    }
}

// Starts with pos on the opening quote and leaves it after the closing one.
CsvReader::Parse CsvReader::quotedField(qsizetype& pos, qint64& line, QString& field, CsvRecord& record) const {
    const qsizetype size = m_text.size();
    ++pos;
    for (;;) {
        const qsizetype quote = m_text.indexOf(u'"', pos);
        if (quote < 0) {
            if (!m_atEnd)
                return Parse::NeedMore;
            // The rest of the file becomes this field, and record.unclosedQuote lets the caller
            // report it.
            line += lineBreaks(m_text, pos, size);
            field += QStringView(m_text).sliced(pos);
            pos = size;
            record.unclosedQuote = true;
            return Parse::Complete;
        }
        // This may be the first half of a doubled quote, which only the next character can tell.
        if (quote + 1 == size && !m_atEnd)
            return Parse::NeedMore;
        line += lineBreaks(m_text, pos, quote);
        field += QStringView(m_text).sliced(pos, quote - pos);
        pos = quote + 1;
        // "a""b" is read as a"b: the first part, one quote, then on to the next.
        if (pos < size && m_text[pos] == u'"') {
            field += u'"';
            ++pos;
            continue;
        }
        return Parse::Complete;
    }
}
