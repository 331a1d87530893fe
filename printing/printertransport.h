#pragma once

#include <QByteArray>
#include <QString>

// The ways bytes reach a receipt printer that is not a CUPS queue. Each throws Failure
// naming the printer (as the shop wrote it in Config.ini) and the reason, and returns only
// once the printer has taken every byte, as far as it can tell.
//
// Where the printer can answer, a character device (a USB printer, a serial port) or a
// network printer, its real-time status is asked for first; a printer out of paper or
// with its cover open is a failure before anything is sent. A printer that does not answer
// is not asked again: many do not answer at all. One that did answer is asked again after
// the last byte: it answers a status request only once it has read everything sent before
// it, so its answer is the receipt received, and no answer in time is a failure.
//
// No step waits without end: every write that the printer takes nothing of, every answer
// and every close has its time.

struct PrinterTimeouts {
    int connectMilliseconds = 3000;
    // The answer to the status request before the receipt; none by then: a printer that
    // does not answer.
    int statusMilliseconds = 1000;
    // A write that the printer takes no byte of.
    int writeMilliseconds = 5000;
    // After the last byte: the answer of a printer that answered before; the close of a
    // network printer that does not answer; a device taking its last bytes.
    int confirmMilliseconds = 5000;
};

// A device file: a character device, a FIFO (with a reader) or a pseudo-terminal. A regular
// file is refused without a byte written to it.
void sendToDevice(const QString& path, const QByteArray& bytes, const QString& printer,
                  const PrinterTimeouts& timeouts = {});

// A network printer. One that never answers a status request is judged by the writes and an
// orderly close alone: after the last byte the till closes its side and the printer must
// close its own, having read everything; a reset connection or no close in time is a failure.
void sendToNetworkPrinter(const QString& host, quint16 port, const QByteArray& bytes, const QString& printer,
                          const PrinterTimeouts& timeouts = {});
