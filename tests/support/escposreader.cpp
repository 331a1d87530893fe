/*
 * Plays the part of a receipt printer: it walks once through an ESC/POS byte stream and records
 * what would come out on paper. Plain bytes gather in m_text until a line feed or a command that
 * begins with ESC, FS or GS; flushText() then decodes them and puts them at the current cell of
 * m_line. Commands change the state that later text and barcodes use, or add to the printout.
 * inkedRows() afterwards finds the bands of dark rows in the collected raster image.
 */
#include "support/escposreader.h"

#include "printing/lineprinter.h"

#include <QStringDecoder>

namespace {

class Reader {
public:
    Reader(const QByteArray& bytes, bool utf8) : m_bytes(bytes), m_utf8(utf8) {}

    EscPosPrintout read() {
        while (m_at < m_bytes.size())
            step();
        flushText();
        // Keeps a last line that no line feed has ended.
        if (!m_line.isEmpty())
            m_out.lines.append(m_line);
        return m_out;
    }

private:
    // Bytes from 0x80 up stay positive through the cast, and -1 past the end matches no command,
    // so a stream cut short needs no checks of its own.
    int byte(qsizetype offset) const {
        return m_at + offset < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_at + offset]) : -1;
    }

    // Each branch moves m_at forward, which is what ends the loop in read().
    void step() {
        const int c = byte(0);
        if (c == 0x1B)
            escape();
        else if (c == 0x1C)
            fileSeparator();
        else if (c == 0x1D)
            groupSeparator();
        else if (c == 0x10 && byte(1) == 0x04) {
            // The gathered text is not flushed here, so a status request between two bytes of a
            // character does not split it.
            ++m_out.statusRequests;
            m_at += 3;
        } else if (c == '\n') {
            flushText();
            m_out.lines.append(m_line);
            m_line.clear();
            m_cell = 0;
            ++m_at;
        } else {
            // A character may take several bytes, so decoding waits for flushText(). Neither
            // encoding uses control codes inside a character, so these can be told apart byte by
            // byte.
            m_text += char(c);
            ++m_at;
        }
    }

    void escape() {
        // Text gathered so far belongs to the old position and must be placed before a command
        // changes it.
        flushText();
        switch (byte(1)) {
        case '@':
            m_at += 2;
            return;
        case 'M':
            m_out.smallFont = byte(2) == 1;
            m_at += 3;
            return;
        case '$':
            // The position comes in dots, low byte first: bytes 44 and 1 make 300 dots, which is
            // cell 25 at 12 dots a cell, or 33 in the small font at 9.
            m_cell = (byte(2) + 256 * byte(3)) / (m_out.smallFont ? 9 : 12);
            m_at += 4;
            return;
        case 'p':
            ++m_out.drawerKicks;
            m_at += 5;
            return;
        case 'a':
            m_centred = byte(2) == 1;
            m_at += 3;
            return;
        default:
            unknownCommand(2);
        }
    }

    void fileSeparator() {
        flushText();
        if (byte(1) == '&' || byte(1) == '.') {
            // Stays true once the mode has been entered, even after it is left again.
            m_out.enteredChineseMode = m_out.enteredChineseMode || byte(1) == '&';
            m_at += 2;
        } else {
            unknownCommand(2);
        }
    }

    void groupSeparator() {
        flushText();
        if (byte(1) == 'V' && byte(2) == 66) {
            ++m_out.cuts;
            m_at += 4;
        } else if (byte(1) == 'v' && byte(2) == '0') {
            rasterBand();
        } else if (byte(1) == 'h' || byte(1) == 'w' || byte(1) == 'H' || byte(1) == 'f') {
            // Height and module width hold for the barcodes that follow; H and f are skipped with
            // their one parameter.
            if (byte(1) == 'h')
                m_height = byte(2);
            if (byte(1) == 'w')
                m_moduleDots = byte(2);
            m_at += 3;
        } else if (byte(1) == 'k' && byte(2) == 73) {
            barcode();
        } else {
            unknownCommand(2);
        }
    }

    void rasterBand() {
        // The width is counted in bytes of eight dots, so 72 means 576 dots; the row count is in
        // dots.
        const int bytesPerRow = byte(4) + 256 * byte(5);
        const int rows = byte(6) + 256 * byte(7);
        m_at += 8;
        // Format_Mono keeps the leftmost dot in the highest bit, as the raster data does, so bytes
        // can be copied unchanged.
        QImage band(bytesPerRow * 8, rows, QImage::Format_Mono);
        band.setColor(0, qRgb(255, 255, 255));
        band.setColor(1, qRgb(0, 0, 0));
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < bytesPerRow; ++x) {
                // Data missing at the end of the stream counts as white.
                band.scanLine(y)[x] = uchar(std::max(byte(0), 0));
                ++m_at;
            }
        }
        if (m_out.image.isNull()) {
            m_out.image = band.convertToFormat(QImage::Format_RGB32);
            return;
        }
        // A picture sent in several bands becomes one image: the old rows are copied first, the
        // new band below them.
        QImage stacked(m_out.image.width(), m_out.image.height() + rows, QImage::Format_RGB32);
        for (int y = 0; y < m_out.image.height(); ++y)
            std::copy_n(m_out.image.constScanLine(y), m_out.image.bytesPerLine(), stacked.scanLine(y));
        const QImage rgb = band.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rows; ++y)
            std::copy_n(rgb.constScanLine(y), rgb.bytesPerLine(), stacked.scanLine(m_out.image.height() + y));
        m_out.image = stacked;
    }

    // CODE128 (GS k 73 n data): the data selects a code set with "{A", "{B" or "{C"; in set C
    // each byte stands for two digits.
    void barcode() {
        const int length = byte(3);
        const QByteArray data = m_bytes.mid(m_at + 4, length);
        m_at += 4 + length;
        QString text;
        char set = 'B';
        for (qsizetype i = 0; i < data.size(); ++i) {
            if (data[i] == '{' && i + 1 < data.size() && data[i + 1] != '{') {
                set = data[++i];
                continue;
            }
            // Two digits are kept even for small values: "{BXS{C" followed by the bytes 12 and 5
            // gives "XS1205".
            if (set == 'C')
                text += QStringLiteral("%1").arg(int(uchar(data[i])), 2, 10, QChar(u'0'));
            else
                text += QChar(char16_t(uchar(data[i])));
        }
        m_out.barcodes.append(text);
        // These three describe the latest barcode, while the texts of earlier ones stay in the
        // list.
        m_out.barcodeModuleDots = m_moduleDots;
        m_out.barcodeHeight = m_height;
        m_out.barcodeCentred = m_centred;
    }

    void unknownCommand(int length) {
        // Recorded in hex, such as "1b 45", so that a test can show which command was not
        // understood.
        m_out.unknown.append(QString::fromLatin1(m_bytes.mid(m_at, length).toHex(' ')));
        m_at += length;
    }

    void flushText() {
        if (m_text.isEmpty())
            return;
        QStringDecoder decoder(m_utf8 ? "UTF-8" : "GB18030");
        const QString text = decoder.decode(m_text);
        // Fills the gap up to the set position with spaces; when the line already reaches past it,
        // the text simply follows on.
        while (textCells(m_line) < m_cell)
            m_line += u' ';
        m_line += text;
        m_cell = textCells(m_line);
        m_text.clear();
    }

    // A reference, not a copy: the bytes must outlive the Reader, as they do within readEscPos().
    const QByteArray& m_bytes;
    bool m_utf8;
    qsizetype m_at = 0;
    EscPosPrintout m_out;
    QByteArray m_text;
    QString m_line;
    int m_cell = 0;
    bool m_centred = false;
    int m_moduleDots = 3;
    int m_height = 162;
};

} // namespace

EscPosPrintout readEscPos(const QByteArray& bytes, bool utf8) {
    return Reader(bytes, utf8).read();
}

QList<std::pair<int, int>> EscPosPrintout::inkedRows() const {
    QList<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const bool inked = std::any_of(pixels, pixels + image.width(), [](QRgb p) { return qGray(p) < 128; });
        if (!inked)
            continue;
        // Inked rows 3, 4, 5 and 9 give the runs {3, 5} and {9, 9}: a row next to the last run
        // extends it, another starts a new one.
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}
