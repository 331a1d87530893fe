/*
 * Checks how printed lines are laid out in cells and what QtLinePrinter finally puts on paper. The
 * layout is tested directly on a row of ten cells, while receipts and long documents are printed
 * to PDF and read back as text, and a barcode is read from the rendered page by a decoder. Tests
 * that need those outside tools are skipped where they are not installed. The failure tests rely
 * on initTestCase() having pointed the print service at a closed port. Lines are collected with
 * PrintLine, and the tests expect a job's failure from EndDocument.
 */
#include "core/failure.h"
#include "printing/printedheader.h"
#include "printing/printlayout.h"
#include "printing/qtprinter.h"
#include "printing/receipt.h"
#include "support/barcodes.h"
#include "support/pdftext.h"
#include "support/testshop.h"
#include "terminal/pendingsale.h"

#include <QFile>
#include <QTcpServer>
#include <QTest>

namespace {

PrintedLine line(std::initializer_list<PrintedPiece> pieces) {
    return PrintedLine(pieces);
}

// Turns placed characters back into text by filling the gaps with blanks. Width is measured with
// textCells, not by length, because a Chinese character takes two cells: after 面包 the text is 4
// cells wide, so a character at cell 9 gets 5 blanks before it.
QStringList rowTexts(const QList<PrintedRow>& rows) {
    QStringList texts;
    for (const PrintedRow& row : rows) {
        QString text;
        for (const PlacedCharacter& placed : row) {
            while (textCells(text) < placed.cell)
                text += u' ';
            text += placed.character;
        }
        texts.append(text);
    }
    return texts;
}

// The same texts from the runs: each run's text at its cell, its cells as it counts them.
QStringList runTexts(const QList<PrintedRuns>& rows) {
    QStringList texts;
    for (const PrintedRuns& row : rows) {
        QString text;
        for (const PlacedRun& run : row) {
            while (textCells(text) < run.cell)
                text += u' ';
            // The message is returned as the only row, so a wrong count appears in the output of
            // the failed comparison.
            if (textCells(run.text) != run.cells)
                return {QStringLiteral("a run miscounts its cells: ") + run.text};
            text += run.text;
        }
        texts.append(text);
    }
    return texts;
}

} // namespace

class QtPrinterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsWrapAtTheRightEdge_data();
    void rowsWrapAtTheRightEdge();
    void receiptReadsBackFromPdfWithItsColumns();
    void aNumberedReceiptEndsWithItsBarcode_data();
    void aNumberedReceiptEndsWithItsBarcode();
    void narrowPaperWrapsTheRulerInsteadOfLosingIt();
    void longDocumentGoesOnToNewPages();
    void noPrintServiceIsAFailure();
    void aJobThatCannotStartIsAFailureAndWritesNothing();
};

// No print server answers in this test: the default printer is known to be missing.
void QtPrinterTest::initTestCase() {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    // Read while the server still listens, since a closed server reports port 0. Listening without
    // naming a port lets the system pick a free one.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(closedPort));
    // CUPS takes a default printer from these two variables, so one set on the developer's machine
    // must not get in.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
}

// Columns count from 1 and cells from 0, and rowsWrapAtTheRightEdge() uses rows of 10 cells. A
// piece at column 10 therefore starts in cell 9, the last of its row.
void QtPrinterTest::rowsWrapAtTheRightEdge_data() {
    QTest::addColumn<QList<PrintedLine>>("lines");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("a line within the row keeps its columns")
        << QList<PrintedLine>{line({{1, QStringLiteral("面包")}, {10, QStringLiteral("1")}})}
        << QStringList{QStringLiteral("面包     1")};
    QTest::newRow("a line past the edge goes on at the left margin of the next row")
        << QList<PrintedLine>{line({{1, QStringLiteral("abcdefghijkl")}})}
        << QStringList{QStringLiteral("abcdefghij"), QStringLiteral("kl")};
    // Nine letters fill cells 0 to 8. The character needs two cells and one is left, so that cell
    // stays empty.
    QTest::newRow("a Chinese character across the edge moves to the next row whole")
        << QList<PrintedLine>{line({{1, QStringLiteral("abcdefghi中")}})}
        << QStringList{QStringLiteral("abcdefghi"), QStringLiteral("中")};
    // Column 13 is cell 12, which is cell 2 of the second row, hence the two blanks before b.
    QTest::newRow("a piece at a column past the edge starts on a later row")
        << QList<PrintedLine>{line({{1, QStringLiteral("a")}, {13, QStringLiteral("b")}})}
        << QStringList{QStringLiteral("a"), QStringLiteral("  b")};
    // This character is two UTF-16 units as well as two cells wide, so the layout has to step by
    // code points or it would break the pair apart.
    QTest::newRow("a wide character outside the basic plane moves whole")
        << QList<PrintedLine>{line({{1, QStringLiteral("abcdefghi𠀀x")}})}
        << QStringList{QStringLiteral("abcdefghi"), QStringLiteral("𠀀x")};
    QTest::newRow("an unpaired surrogate prints as the replacement character")
        << QList<PrintedLine>{line({{1, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")}})}
        << QStringList{QStringLiteral("a\uFFFDb")};
    QTest::newRow("a blank line stays one blank row")
        << QList<PrintedLine>{line({{1, QStringLiteral("a")}}), PrintedLine(), line({{1, QStringLiteral("b")}})}
        << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
}

void QtPrinterTest::rowsWrapAtTheRightEdge() {
    QFETCH(QList<PrintedLine>, lines);
    QFETCH(QStringList, rows);
    // Characters and runs are two views of the same layout, so both are held to the same expected
    // rows.
    QCOMPARE(rowTexts(layOutRows(lines, 10)), rows);
    QCOMPARE(runTexts(layOutRuns(lines, 10)), rows);
}

void QtPrinterTest::receiptReadsBackFromPdfWithItsColumns() {
    if (pdftotextMissing())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可口可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(8, QStringLiteral("特大号矿泉水"), 1.5);
    shop.addPendingLine(7, QStringLiteral("Default"), 3);
    shop.addPendingLine(12, QStringLiteral("Default"), 1);
    shop.addPendingLine(8, QStringLiteral("Default"), 2);
    Store conn;
    conn.open(shop.databasePath());
    const QString pdf = shop.folder() + QStringLiteral("/receipt.pdf");
    QtLinePrinter printer(pdf, receiptRoll(80, 297));
    printer.setFontFace(QStringLiteral("华文中宋"));

    const SaleRecord sale = receiptSale(conn, shop.clock, shop.folder(), QStringLiteral("Default"),
                                        Payment{Tender::cashChequeCard(50, 0, 0)});
    // Finishes the document itself: the PDF can be read directly afterwards without a call to
    // EndDocument.
    PrintReceipt(printer, sale);

    // 3 × 2.50 + 1 × 4.00 + 2 × 1.50 = 14.50, and the 50.00 paid in cash leaves 35.50 as change.
    QCOMPARE(sale.goodsTotal, 14.5);
    const QString ruler51(51, u'-');
    const PdfText text = readPdfText(pdf);
    QCOMPARE(text.pages, 1);
    // Every word, Latin or Chinese, is drawn in whole cells of one width.
    QVERIFY2(text.widestCell - text.narrowestCell < 0.01 * text.widestCell,
             qPrintable(QStringLiteral("%1 %2").arg(text.widestCell).arg(text.narrowestCell)));
    // The ruler fills the width between the margins of the 80 mm roll (72 mm), at about 8 pt.
    const double printable = text.pageWidth - 2 * text.leftMargin;
    // The upper bound keeps the 51 dashes on one row, and the lower one catches a font chosen
    // smaller than the paper allows.
    QVERIFY2(51 * text.widestCell <= printable && 51 * text.widestCell > 0.95 * printable,
             qPrintable(QStringLiteral("cell %1, printable %2").arg(text.widestCell).arg(printable)));
    // The quantity starts in cell 9. 可口可乐 takes 8 cells and leaves room for it, but 特大号矿泉水 takes
    // 12, so its figures move to a row of their own.
    QCOMPARE(text.lines, QStringList({
                             QStringLiteral("欢迎光临"),
                             QStringLiteral("2026年01月05日"),
                             QStringLiteral("09:05:03 操作员: Default"),
                             ruler51,
                             QStringLiteral("名称       数量  单价        小计"),
                             QStringLiteral("可口可乐 3    2.50     7.50"),
                             QStringLiteral("面包     1    4.00     4.00"),
                             QStringLiteral("特大号矿泉水"),
                             QStringLiteral("         2    1.50     3.00"),
                             ruler51,
                             QStringLiteral("合计: 14.50元"),
                             QStringLiteral("现金: 50.00元"),
                             QStringLiteral("找零: 35.50元"),
                             ruler51,
                             QString(),
                             ruler51,
                         }));
}

void QtPrinterTest::aNumberedReceiptEndsWithItsBarcode_data() {
    QTest::addColumn<double>("rollWidth");
    QTest::addColumn<double>("rollLength");
    QTest::addColumn<int>("pages");
    QTest::newRow("on an 80 mm roll") << 80.0 << 297.0 << 1;
    QTest::newRow("on a 58 mm roll") << 58.0 << 297.0 << 1;
    // The rows fill the first page but for a row or two: the barcode goes on whole on the next.
    QTest::newRow("on a page too short for it the barcode starts the next") << 80.0 << 80.0 << 2;
}

// The PDF drawn, rendered to pixels and read by a barcode decoder as a scanner would read it.
void QtPrinterTest::aNumberedReceiptEndsWithItsBarcode() {
    QFETCH(double, rollWidth);
    QFETCH(double, rollLength);
    QFETCH(int, pages);
    if (pdftotextMissing() || zbarMissing())
        QSKIP("pdftotext, pdftoppm (poppler-utils) or zbarimg (zbar-tools) is not installed");
    // PrintReceipt works from the record alone, so no shop or database is needed. The amounts
    // agree with each other: 3 × 2.5 = 7.5, and 10 paid gives 2.5 back.
    SaleRecord sale;
    sale.number = 12;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3));
    sale.operatorName = QStringLiteral("Default");
    sale.lines = {{7, QStringLiteral("可口可乐"), 3, 2.5}};
    sale.goodsTotal = 7.5;
    sale.cash = 10;
    sale.change = 2.5;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    QtLinePrinter printer(pdf, receiptRoll(rollWidth, rollLength));
    printer.setFontFace(QStringLiteral("华文中宋"));
    // ReceiptNumber::Printed brings in the 单号 line and the barcode; the receipt printed without
    // this argument in the test above has neither.
    PrintReceipt(printer, sale, QString(), QString(), ReceiptNumber::Printed);

    const PdfText text = readPdfText(pdf);
    QCOMPARE(text.pages, pages);
    QCOMPARE(text.lines.mid(0, 4),
             QStringList({QStringLiteral("欢迎光临"), QStringLiteral("2026年01月05日"),
                          QStringLiteral("09:05:03 操作员: Default"), QStringLiteral("单号: 12")}));
    // Trimmed because the caption's text matters here, not its distance from the margin.
    QCOMPARE(text.lines.last().trimmed(), QStringLiteral("XS12"));
    // Exactly one result is expected, so a barcode split over two pages or printed twice fails.
    QCOMPARE(barcodesInPdf(pdf), QStringList{QStringLiteral("CODE-128:XS12")});
}

// 51 cells do not fit 48 mm at 6 pt: the ruler goes on in the next row, nothing is cut off.
void QtPrinterTest::narrowPaperWrapsTheRulerInsteadOfLosingIt() {
    if (pdftotextMissing())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
    QtLinePrinter printer(pdf, receiptRoll(56, 297));
    printer.PrintLine(ruler());
    printer.EndDocument();
    const QStringList lines = readPdfText(pdf).lines;
    QCOMPARE(lines.size(), 2);
    // The exact place of the break depends on the width of the font, so a range is checked; the
    // next two comparisons make sure that no dash is lost or added.
    QVERIFY2(lines.at(0).size() > 40 && lines.at(0).size() < 51, qPrintable(lines.at(0)));
    QCOMPARE(lines.at(0).size() + lines.at(1).size(), 51);
    QCOMPARE((lines.at(0) + lines.at(1)), ruler());
}

void QtPrinterTest::longDocumentGoesOnToNewPages() {
    if (pdftotextMissing())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    // Pages of 60 mm are too short for the 40 lines below, which forces page breaks.
    QtLinePrinter printer(pdf, receiptRoll(80, 60));
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
        expected.append(QStringLiteral("第%1行").arg(i));
        printer.PrintLine(expected.last());
    }
    // A file written in full is a job that reached its printer.
    const QString reference = printer.EndDocument();
    QCOMPARE(reference, LinePrinter::sentReference);
    QCOMPARE(printer.jobFate(reference, QString()), JobFate::Reached);
    const PdfText text = readPdfText(pdf);
    QVERIFY(text.pages > 1);
    QStringList lines = text.lines;
    // Empty lines may come from the page layout. Comparing the rest in order shows that no line is
    // lost, repeated or moved at a page break.
    lines.removeAll(QString());
    QCOMPARE(lines, expected);
}

void QtPrinterTest::noPrintServiceIsAFailure() {
    QtLinePrinter printer;
    // Outside the try block, because collecting a line does not need the print service yet.
    printer.PrintLine(QStringLiteral("欢迎光临"));
    try {
        printer.EndDocument();
        QFAIL("printing without a printer succeeded");
    } catch (const Failure& failure) {
        // The message must name the server that was tried, which is the address initTestCase() put
        // in CUPS_SERVER.
        QCOMPARE(failure.message(),
                 QStringLiteral("打印失败: 无法连接打印服务 ") + QString::fromLatin1(qgetenv("CUPS_SERVER")));
    }
}

void QtPrinterTest::aJobThatCannotStartIsAFailureAndWritesNothing() {
    QTemporaryDir dir;
    // The folder is missing and must not be created on the way: the job fails at EndDocument, and
    // no file may exist afterwards.
    const QString pdf = dir.filePath(QStringLiteral("no such folder/receipt.pdf"));
    QtLinePrinter printer(pdf, receiptRoll(80, 297));
    printer.PrintLine(QStringLiteral("欢迎光临"));
    QVERIFY_THROWS_EXCEPTION(Failure, printer.EndDocument());
    QVERIFY(!QFile::exists(pdf));
}

// Fonts and painting need a GUI application, even when the output is a PDF.
QTEST_MAIN(QtPrinterTest)
#include "tst_qtprinter.moc"
