/*
 * Turns text into bytes of a chosen encoding and moves raw bytes to and from files, untranslated
 * since neither open mode includes QIODevice::Text.
 */
#include "support/textfiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTest>

QByteArray gbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY returns from this function alone, so the calling test runs on after a failed open.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
