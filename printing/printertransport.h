#pragma once

#include <QByteArray>
#include <QString>

// The ways bytes reach a receipt printer that is not a CUPS queue. Each throws Failure
// naming the printer (as the shop wrote it in Config.ini) and the reason, and returns only
// once every byte has been handed to the device or the network.
//
// Where the printer can answer, a character device (a USB printer, a serial port) or a
// network printer, its real-time status is asked for first; a printer out of paper or
// with its cover open is a failure before anything is sent. A printer that does not answer
// within a second is taken as ready: many do not answer at all.

// A device file. A regular file is appended to and never created, and is not asked for
// its status.
void sendToDevice(const QString& path, const QByteArray& bytes, const QString& printer);

// A network printer; a connection refused, or not made within a few seconds, is a failure.
void sendToNetworkPrinter(const QString& host, quint16 port, const QByteArray& bytes, const QString& printer);
