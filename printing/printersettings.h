#pragma once

#include <QString>

// Where the receipts go and how the printer wants them: the printer keys of [系统设置].
// A Config.ini without them prints on the system's default printer.

// The printer, as the key 打印机 names it.
struct PrinterTarget {
    enum class Kind {
        System, // empty: the system's default printer, through CUPS, as PDF
        Device, // /dev/usb/lp0 and other device files (any absolute path but a regular file)
        Tcp,    // tcp://HOST:PORT, a network printer (port 9100 on most)
        Cups,   // cups:QUEUE, a CUPS queue that passes raw bytes on
    };
    Kind kind = Kind::System;
    QString path; // the device file, the host or the queue
    quint16 port = 0;
    // The printer as the shop wrote it, for messages.
    QString text;
};

enum class PrinterEncoding {
    Gb18030,          // GB18030, the printer's Chinese mode entered with FS &
    Gb18030WithoutFs, // GB18030 bytes without FS &, for printers in Chinese mode already
    Utf8,
    Raster, // the page drawn as a bitmap, for printers without a Chinese font
};

struct PrinterSettings {
    PrinterTarget target;
    PrinterEncoding encoding = PrinterEncoding::Gb18030;
    int paperWidth = 80; // millimetres: 80 or 58
    bool cut = true;
    bool cashDrawer = false;
};

// The printer keys of Config.ini in the program folder, read without writing anything back;
// a missing or empty key gives its default. Throws Failure naming the key and the value when
// a value is none of those the key takes, and for a printer that names a regular file.
PrinterSettings readPrinterSettings(const QString& folder);

// The value of 打印机编码 that stands for the encoding.
QString encodingName(PrinterEncoding encoding);
