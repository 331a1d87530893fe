// receipt_escpos: a receipt of 50 item lines sent to an ESC/POS printer in text mode (the
// job built from the line model and written to a character device, /dev/null, through the
// real transport), beside the write of the same bytes, already built, through the same
// transport (the floor) and beside the PDF path's drawing of the same document.
#include "cases.h"
#include "pairedtiming.h"

#include "printing/escpos.h"
#include "printing/printedheader.h"
#include "printing/printertransport.h"
#include "printing/qtprinter.h"
#include "support/pdftext.h"

namespace {

// Keeps the document the line model hands over.
class CapturingPrinter final : public LinePrinter {
public:
    PrintedDocument document;

protected:
    QString deliver(const PrintedDocument& delivered) override {
        document = delivered;
        return sentReference;
    }
};

PrintedDocument receiptOf(int lines) {
    CapturingPrinter printer;
    printer.PrintLine(QStringLiteral("欢迎光临小店"));
    printer.PrintLine(ruler());
    printer.PrintLine(QStringLiteral("名称       数量  单价        小计"));
    for (int i = 0; i < lines; ++i) {
        printer.PrintOpen(i % 2 ? QStringLiteral("四川香辣牛肉面") : QStringLiteral("可乐"));
        printer.PrintAtColumn(10, QString::number(i % 5 + 1), LinePrinter::Ending::Open);
        printer.PrintAtColumn(15, QStringLiteral("12.50"), LinePrinter::Ending::Open);
        printer.PrintAtColumn(24, QStringLiteral("62.50"), LinePrinter::Ending::End);
    }
    printer.PrintLine(ruler());
    printer.PrintLine(QStringLiteral("合计: 3125.00元"));
    printer.PrintLine(ruler());
    printer.EndDocument();
    return printer.document;
}

// The printer is a character device, as a USB printer is; a regular file is no printer.
struct Bench {
    QString device = QStringLiteral("/dev/null");
    PrintedDocument document;
    PrinterSettings settings;

    explicit Bench(int lines) : document(receiptOf(lines)) {}
    void sendEscPos() const { send(escPosJob(document, settings)); }
    // What a job costs the printer's line, whatever built it: the device looked at, opened,
    // asked for its status, written to and drained.
    void send(const QByteArray& bytes) const { sendToDevice(device, bytes, device); }
};

void escPosAgainstItsWrite(benchmark::State& state, int lines) {
    const Bench bench(lines);
    const QByteArray bytes = escPosJob(bench.document, bench.settings);
    PairedTiming timing;
    for (auto _ : state) {
        const double caseSeconds = PairedTiming::seconds([&] { bench.sendEscPos(); });
        const double floorSeconds = PairedTiming::seconds([&] { bench.send(bytes); });
        timing.add(state, caseSeconds, floorSeconds);
    }
    timing.report(state);
}

void escPosAgainstPdf(benchmark::State& state, int lines) {
    const Bench bench(lines);
    const QPageLayout roll = receiptRoll(80, 297);
    PairedTiming timing;
    for (auto _ : state) {
        const double caseSeconds = PairedTiming::seconds([&] { bench.sendEscPos(); });
        QByteArray pdf;
        const double pdfSeconds = PairedTiming::seconds([&] { pdf = pdfDocument(bench.document, roll); });
        benchmark::DoNotOptimize(pdf.data());
        timing.add(state, caseSeconds, pdfSeconds);
    }
    timing.report(state);
}

} // namespace

void registerEscPos(int lines) {
    benchmark::RegisterBenchmark(QStringLiteral("receipt_escpos/lines:%1").arg(lines).toUtf8().constData(),
                                 escPosAgainstItsWrite, lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(QStringLiteral("receipt_escpos_vs_pdf/lines:%1").arg(lines).toUtf8().constData(),
                                 escPosAgainstPdf, lines)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
