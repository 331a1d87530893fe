#pragma once

#include "store/store.h"

#include <QByteArray>
#include <QTemporaryFile>

// The rows of a catalogue file that passed the check, kept in a temporary file until the
// write: the write then parses no CSV, and the till waits only for the inserts. Memory stays
// that of a buffer, whatever the number of rows.
class CheckedRows {
public:
    // Throws Failure when no temporary file can be made.
    CheckedRows();

    void append(qint64 line, const Article& article);
    // Back to the first row, for reading.
    void rewind();
    // The next row; false after the last.
    bool next(qint64& line, Article& article);

private:
    template <typename T> void put(T value);
    template <typename T> void take(T& value);
    void flush();
    // Whether count more bytes can be read, reading on as needed.
    bool available(qsizetype count);

    QTemporaryFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};
