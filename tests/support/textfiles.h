#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

// Text in GBK by the tests' own conversion, independent of the program's.
QByteArray gbk(const QString& text);

// Text in a Unicode encoding, without a byte-order mark.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding);

// Writes the bytes to a file, replacing it; records a test failure when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);

// The bytes of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);
