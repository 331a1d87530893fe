#pragma once

#include "goodsfile/textencoding.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

class QIODevice;

// One record of a CSV file: its fields and the line it starts on (from 1). A quoted field
// may span lines.
struct CsvRecord {
    qint64 line = 0;
    QStringList fields;
    // The file ended inside a quoted field: the record holds the rest of the file.
    bool unclosedQuote = false;
};

// Reads CSV as spreadsheet programs write it, a piece at a time: fields separated by
// comma, semicolon or tab (whichever the first line holds most of), a field in double quotes
// may hold separators, line breaks and doubled quotes; records end at LF, CRLF or CR.
class CsvReader {
public:
    // Reads from the device's current position, in the encoding given or else the one its
    // first bytes show. Throws Failure for a file that is not text.
    CsvReader(QIODevice& device, std::optional<TextEncoding> encoding);

    TextEncoding encoding() const { return m_encoding; }
    QChar separator() const { return m_separator; }
    qint64 bytesRead() const { return m_bytesRead; }

    // The next record that is not blank; false at the end of the file. Throws Failure when
    // the text cannot be read in the encoding, or a record grows beyond any sane size.
    bool next(CsvRecord& record);

private:
    enum class Parse { Complete, NeedMore };
    bool fill();
    Parse parse(qsizetype& pos, qint64& line, CsvRecord& record) const;
    Parse quotedField(qsizetype& pos, qint64& line, QString& field, CsvRecord& record) const;
    QChar detectSeparator() const;

    QIODevice& m_device;
    TextEncoding m_encoding = TextEncoding::Utf8;
    QStringDecoder m_decoder;
    QString m_text;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_bytesRead = 0;
    bool m_atEnd = false;
    QChar m_separator = u',';
};
