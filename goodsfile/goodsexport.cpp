/*
 * Writes the shop's articles to a CSV file, one record each. exportGoods walks the store and hands
 * the texts to CsvOut, which encodes them into a byte buffer and writes that out in large pieces.
 * Nothing appears under the target name until commit, the last step; when an exception ends the
 * export earlier, QSaveFile discards what was written.
 */
#include "goodsfile/goodsexport.h"

#include "core/failure.h"
#include "core/money.h"
#include "core/numbers.h"
#include "core/unicodebytes.h"
#include "store/store.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace {

constexpr qsizetype flushBytes = 256 * 1024;

// Semicolon and tab are quoted as well, so a name holding them stays one field for a reader that
// splits there. The emptiness test guards front and back, which need at least one character.
bool needsQuotes(const QString& text) {
    for (QChar c : text)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r' || c == u';' || c == u'\t')
            return true;
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

void appendField(QString& line, const QString& text) {
    if (!needsQuotes(text)) {
        line += text;
        return;
    }
    // Quotes inside the text are doubled: 5" nail becomes "5"" nail".
    line += u'"';
    for (QChar c : text) {
        if (c == u'"')
            line += u'"';
        line += c;
    }
    line += u'"';
}

class CsvOut {
public:
    CsvOut(const QString& path, TextEncoding encoding) : m_file(path), m_encoder(converterName(encoding)) {
        if (!m_file.open(QIODevice::WriteOnly))
            throw Failure(QStringLiteral("无法写入文件: ") + path + QStringLiteral("\n") + m_file.errorString());
        if (encoding == TextEncoding::Utf8)
            m_bytes = byteOrderMark(MarkedEncoding::Utf8);
    }

    // One record: the goods number's text, the name and the price's text.
    void record(const QString& number, const QString& name, const QString& price) {
        m_line.clear();
        // Number and price go in without a quoting check, so their texts must hold no comma, quote
        // or line break.
        m_line += number;
        m_line += u',';
        appendField(m_line, name);
        m_line += u',';
        m_line += price;
        m_line += QLatin1StringView("\r\n");
        // Encoded straight into the output buffer, without a text of its own per line.
        const qsizetype used = m_bytes.size();
        m_bytes.resize(used + m_encoder.requiredSpace(m_line.size()));
        char* end = m_encoder.appendToBuffer(m_bytes.data() + used, m_line);
        m_bytes.resize(end - m_bytes.constData());
        if (m_bytes.size() >= flushBytes)
            flush();
    }

    void commit() {
        flush();
        // The encoder keeps its error state from record to record, so one test at the end covers
        // the whole file, before commit can replace an existing one.
        if (m_encoder.hasError())
            throw Failure(QStringLiteral("有商品名无法用所选的编码写出: ") + m_file.fileName());
        if (!m_file.commit())
            throw Failure(QStringLiteral("无法写入文件: ") + m_file.fileName() + QStringLiteral("\n") +
                          m_file.errorString());
    }

private:
    void flush() {
        if (m_file.write(m_bytes) != m_bytes.size())
            throw Failure(QStringLiteral("无法写入文件: ") + m_file.fileName() + QStringLiteral("\n") +
                          m_file.errorString());
        m_bytes.clear();
    }

    QSaveFile m_file;
    QStringEncoder m_encoder;
    QByteArray m_bytes;
    QString m_line;
};

} // namespace

ExportReport exportGoods(Store& store, const QString& path, TextEncoding encoding, const ExportProgress& progress) {
    if (encoding != TextEncoding::Utf8 && encoding != TextEncoding::Gb18030)
        throw Failure(QStringLiteral("导出只能用 UTF-8 或 GB18030 编码。"));
    CsvOut out(path, encoding);
    out.record(QStringLiteral("商品编号"), QStringLiteral("商品名"), QStringLiteral("单价"));
    ExportReport report;
    const qint64 total = progress ? store.articleCount() : 0;
    store.forEachArticle([&](const Article& article) {
        const QString number = goodsNumberText(article.number);
        // goodsNumberText writes at most 15 digits: only a sign or an exponent stops the import.
        if (number.startsWith(u'-') || number.contains(u'E'))
            ++report.notReimportable;
        out.record(number, article.name, moneyText(article.price));
        // The count rises first, so it is right without a progress callback too. 5000 articles
        // give one call at 4096 and, after the loop, one at 5000.
        if (++report.articles % 4096 == 0 && progress)
            progress(report.articles, total);
    });
    if (progress)
        progress(report.articles, total);
    out.commit();
    return report;
}
