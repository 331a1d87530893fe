#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Config.ini is kept in GBK (code page 936), the ANSI code page of the tills' systems.

// A character outside GBK becomes '?'.
QByteArray toGbk(const QString& text);

// A two-byte character whose second byte was cut off is dropped, not shown as garbage.
QString fromGbk(QByteArrayView bytes);

// True for the first byte of a two-byte GBK character.
inline bool isGbkLeadByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x81 && value <= 0xFE;
}
