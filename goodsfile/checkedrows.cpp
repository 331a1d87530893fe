/*
 * Passes rows through one buffer into a temporary file and back in the same order. While rows are
 * appended, m_buffer holds bytes not yet written; after rewind it holds bytes read ahead, with
 * m_pos at the next unread one. The calls go append, rewind, then next until it returns false.
 */
#include "goodsfile/checkedrows.h"

#include "core/failure.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype bufferBytes = 1024 * 1024;

} // namespace

CheckedRows::CheckedRows() {
    if (!m_file.open())
        throw Failure(QStringLiteral("无法建立临时文件: ") + m_file.errorString());
}

// A row is its line, number, price, the name's length in UTF-16 units and the name.
void CheckedRows::append(qint64 line, const Article& article) {
    const qint32 length = qint32(article.name.size());
    put(line);
    put(article.number);
    put(article.price);
    put(length);
    m_buffer.append(reinterpret_cast<const char*>(article.name.utf16()), qsizetype(length) * 2);
    if (m_buffer.size() >= bufferBytes)
        flush();
}

void CheckedRows::rewind() {
    // Writes out the last rows before the seek. Since flush writes whatever the buffer holds,
    // rewind must not be called halfway through reading.
    flush();
    if (!m_file.seek(0))
        throw Failure(QStringLiteral("无法读取临时文件: ") + m_file.errorString());
    m_pos = 0;
}

bool CheckedRows::next(qint64& line, Article& article) {
    // Data may end only here, between rows; a shortage further on throws.
    if (!available(sizeof line))
        return false;
    qint32 length = 0;
    take(line);
    if (!available(2 * sizeof(double) + sizeof length))
        throw Failure(QStringLiteral("临时文件不完整"));
    // Same order and types as the puts in append.
    take(article.number);
    take(article.price);
    take(length);
    if (!available(qsizetype(length) * 2))
        throw Failure(QStringLiteral("临时文件不完整"));
    article.name = QString(reinterpret_cast<const QChar*>(m_buffer.constData() + m_pos), length);
    m_pos += qsizetype(length) * 2;
    return true;
}

template <typename T> void CheckedRows::put(T value) {
    m_buffer.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T> void CheckedRows::take(T& value) {
    std::memcpy(&value, m_buffer.constData() + m_pos, sizeof value);
    m_pos += sizeof value;
}

void CheckedRows::flush() {
    if (m_file.write(m_buffer) != m_buffer.size())
        throw Failure(QStringLiteral("无法写入临时文件: ") + m_file.errorString());
    m_buffer.clear();
}

bool CheckedRows::available(qsizetype count) {
    if (m_buffer.size() - m_pos >= count)
        return true;
    // Moves the unread rest to the front, so that a value split between two reads lies in one
    // piece.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    m_buffer.append(m_file.read(std::max(bufferBytes, count)));
    return m_buffer.size() >= count;
}
