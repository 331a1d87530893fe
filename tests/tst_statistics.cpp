/*
 * Checks the four sales figures of 业绩, for the year, the month, the day and all time, as a
 * message, as a printed page and as a PDF read back. Most tests fill the table, fix the clock,
 * start the program and trigger 显示 or 打印 from the menu; the PDF test calls the report function
 * directly. One table of cases feeds both commands, so message and page must agree on every
 * figure. Rows and clock have to be in place before the command runs. The failure cases want an
 * error box and exit status 1, with nothing printed.
 */
#include "app/program.h"
#include "core/failure.h"
#include "printing/qtprinter.h"
#include "statistics/salesreport.h"
#include "support/pdftext.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QAction>
#include <QFile>
#include <QTest>

namespace {

// Both fields are loose on purpose: the day may be any text, even one that is no date, and the
// amount may be an empty QVariant for a row without takings.
struct Takings {
    QString day;
    QVariant amount;
};

const QString ruler51 = QStringLiteral("---------------------------------------------------");

// A clock far from the real date: totals that ignore it find none of the rows.
const QDateTime fixedNow(QDate(2019, 3, 5), QTime(9, 5, 3));

// Takes the amounts in the order year, month, day, all time, as reportLines() does, so one list
// serves both.
QString totalsMessage(const QStringList& amounts) {
    return QStringLiteral("年销售额: ") + amounts.at(0) + QStringLiteral("元\r\n月销售额: ") + amounts.at(1) +
           QStringLiteral("元\r\n日销售额: ") + amounts.at(2) + QStringLiteral("元\r\n总销售额: ") + amounts.at(3) +
           QStringLiteral("元");
}

// The page sets the all-time figure apart between rulers and ends with an empty line and a further
// ruler, which belong to the comparison.
QStringList reportLines(const QStringList& amounts) {
    return {QStringLiteral("2019年03月05日"),
            QStringLiteral("09:05:03 操作员: Default"),
            ruler51,
            QStringLiteral("年销售额: ") + amounts.at(0) + QStringLiteral("元"),
            QStringLiteral("月销售额: ") + amounts.at(1) + QStringLiteral("元"),
            QStringLiteral("日销售额: ") + amounts.at(2) + QStringLiteral("元"),
            ruler51,
            QStringLiteral("总销售额: ") + amounts.at(3) + QStringLiteral("元"),
            ruler51,
            QString(),
            ruler51};
}

void addTakingsRows(TestShop& shop, const QList<Takings>& takings) {
    for (const Takings& row : takings)
        shop.addTakings(row.day, row.amount);
}

// The program started over a shop whose 业绩 holds the rows, on the fixed day.
struct TakingsFixture {
    // The members exist before this body runs, but the program is not started until the clock and
    // the rows are set. The result is kept for the test to check, because QVERIFY can only leave
    // the function it stands in.
    explicit TakingsFixture(const QList<Takings>& takings) {
        shop.clock.time = fixedNow;
        addTakingsRows(shop, takings);
        started = program.start();
    }
    // A command of the 业绩 menu by its caption ("显示").
    void run(const char* caption) { control<QAction>(program.main(), caption)->trigger(); }

    // Must stay above program: members are built in this order, program is built from shop, and it
    // is destroyed first.
    TestShop shop;
    Program program{shop.platform, shop.folder()};
    bool started = false;
};

} // namespace

// Stands outside the unnamed namespace because it specialises a Qt template. It lets a list of
// Takings be a column of test data.
Q_DECLARE_METATYPE(QList<Takings>)

class StatisticsTest : public QObject {
    Q_OBJECT
private slots:
    // Both commands get the same rows, since they must show the same figures.
    void showTotals_data() { addPeriodRows(); }
    void showTotals();
    void printReport_data() { addPeriodRows(); }
    void printReport();
    void failureStopsTheCommand_data();
    void failureStopsTheCommand();
    void reportReadsBackFromPdf();

private:
    void addPeriodRows();
};

// Rows of 业绩 against the fixed clock (5 March 2019) and the four figures they give:
// year, month, day, all time.
void StatisticsTest::addPeriodRows() {
    QTest::addColumn<QList<Takings>>("takings");
    QTest::addColumn<QStringList>("amounts");
    const auto amounts = [](const char* y, const char* m, const char* d, const char* all) {
        return QStringList{QString::fromLatin1(y), QString::fromLatin1(m), QString::fromLatin1(d),
                           QString::fromLatin1(all)};
    };
    QTest::newRow("no rows: every figure reads 0.00") << QList<Takings>{} << amounts("0.00", "0.00", "0.00", "0.00");
    QTest::newRow("earlier months of this year count in the year and all time")
        << QList<Takings>{{QStringLiteral("20190115"), 10}, {QStringLiteral("20190228"), 2.5}}
        << amounts("12.50", "0.00", "0.00", "12.50");
    // 5 March 2018 shares month and day with the fixed date, so matching those without the year
    // would wrongly count its 100.
    QTest::newRow("earlier years count only in all time, even on today's month and day")
        << QList<Takings>{{QStringLiteral("20180305"), 100}, {QStringLiteral("20171231"), 1}}
        << amounts("0.00", "0.00", "0.00", "101.00");
    // Year and month sum all three rows, 3 + 4.25 + 1 = 8.25, while the day shows 3.00 and not
    // 7.25.
    QTest::newRow("two rows with today's key: the day total takes the first")
        << QList<Takings>{{QStringLiteral("20190305"), 3},
                          {QStringLiteral("20190305"), 4.25},
                          {QStringLiteral("20190301"), 1}}
        << amounts("8.25", "8.25", "3.00", "8.25");
    // The empty amount is the first row of the day, so the day reads 0.00 although 5 follows; the
    // sums pass over it.
    QTest::newRow("a row without takings counts as 0, also as today's first")
        << QList<Takings>{{QStringLiteral("20190305"), QVariant()}, {QStringLiteral("20190305"), 5}}
        << amounts("5.00", "5.00", "0.00", "5.00");
    // Year and month go by how the text begins. 2019 fits the first three rows, 1 + 2 + 4 = 7;
    // 201903 fits just the third, 4. The row beginning with x counts in all time alone, 15.
    QTest::newRow("a 日期 that only begins with the year's or month's digits counts in them")
        << QList<Takings>{{QStringLiteral("2019"), 1},
                          {QStringLiteral("2019xyz"), 2},
                          {QStringLiteral("201903"), 4},
                          {QStringLiteral("x20190305"), 8}}
        << amounts("7.00", "4.00", "0.00", "15.00");
    // The year's 0.004 + 0.004 = 0.008 rounds to 0.01, and 0.011 in all rounds to 0.01. Rounding
    // each row first would give 0.00 everywhere.
    QTest::newRow("amounts are summed before rounding") << QList<Takings>{{QStringLiteral("20190301"), 0.004},
                                                                          {QStringLiteral("20190302"), 0.004},
                                                                          {QStringLiteral("20180101"), 0.003}}
                                                        << amounts("0.01", "0.01", "0.00", "0.01");
}

void StatisticsTest::showTotals() {
    QFETCH(QList<Takings>, takings);
    QFETCH(QStringList, amounts);
    TakingsFixture f(takings);
    QVERIFY(f.started);
    f.run("显示");
    // Exactly one box: starting the program shows none here, so the first one is the command's.
    QCOMPARE(f.shop.dialogs.shown.size(), 1);
    const RecordingDialogs::Shown& box = f.shop.dialogs.shown.first();
    QCOMPARE(box.kind, RecordingDialogs::Shown::Kind::Message);
    QCOMPARE(box.text, totalsMessage(amounts));
    QCOMPARE(box.title, QStringLiteral("销售额统计"));
    QCOMPARE(box.icon, Dialogs::Icon::Information);
    // 显示 must not print, and a command that succeeds does not end the program.
    QVERIFY(f.shop.printer.documents.isEmpty());
    QVERIFY(f.shop.exit.statuses.isEmpty());
}

void StatisticsTest::printReport() {
    QFETCH(QList<Takings>, takings);
    QFETCH(QStringList, amounts);
    TakingsFixture f(takings);
    QVERIFY(f.started);
    f.run("打印");
    QCOMPARE(f.shop.printer.documents.size(), 1);
    QCOMPARE(f.shop.printer.lastDocumentLines(), reportLines(amounts));
    // 打印 works without any box, neither a question before nor a message after.
    QVERIFY(f.shop.dialogs.shown.isEmpty());
    QVERIFY(f.shop.exit.statuses.isEmpty());
}

// named is the column or table that the error text must mention, so that the message points to the
// cause.
void StatisticsTest::failureStopsTheCommand_data() {
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("dropTable");
    QTest::addColumn<QString>("named");
    // The unreadable amount is on an old row, so only the last sum meets it.
    QTest::newRow("an unreadable 销售额 stops 显示 before the message") << false << false << QStringLiteral("销售额");
    QTest::newRow("an unreadable 销售额 stops 打印 with nothing printed") << true << false << QStringLiteral("销售额");
    QTest::newRow("a failing statement stops 显示") << false << true << QStringLiteral("业绩");
    QTest::newRow("a failing statement stops 打印 with nothing printed") << true << true << QStringLiteral("业绩");
}

void StatisticsTest::failureStopsTheCommand() {
    QFETCH(bool, print);
    QFETCH(bool, dropTable);
    QFETCH(QString, named);
    TestShop shop;
    // The unreadable amount needs a database that stores text in a number column; the dropped
    // table can be tested on either kind.
    if (!dropTable && shop.onServer())
        QSKIP("a server keeps no text in a number column: no 销售额 there is unreadable");
    shop.clock.time = fixedNow;
    shop.addTakings(QStringLiteral("20190305"), 5);
    // The year 2010 lies outside the year, month and day asked for, so those three figures succeed
    // before the all-time sum fails. This shows that no partial result is shown or printed.
    if (!shop.onServer())
        shop.addTakings(QStringLiteral("20100101"), QStringLiteral("abc"));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Dropped only after start(), so that the program comes up normally and the command is what
    // fails.
    if (dropTable)
        shop.exec(QStringLiteral("DROP TABLE 业绩"));
    (print ? control<QAction>(program.main(), "打印") : control<QAction>(program.main(), "显示"))->trigger();
    QCOMPARE(shop.dialogs.shown.size(), 1);
    const RecordingDialogs::Shown& box = shop.dialogs.shown.first();
    QCOMPARE(box.title, QStringLiteral("提示"));
    QCOMPARE(box.icon, Dialogs::Icon::Critical);
    QVERIFY2(box.text.contains(named), qPrintable(box.text));
    // The failure ends the program with status 1 after its single box.
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    // Nothing reached the printer, and nothing is left half-printed for the next job.
    shop.printer.EndDocument();
    QVERIFY(shop.printer.documents.isEmpty());
}

void StatisticsTest::reportReadsBackFromPdf() {
    // The page is read back with an outside tool, so the test is skipped where that is not
    // installed.
    if (pdftotextMissing())
        QSKIP("pdftotext (poppler-utils) is not installed");
    TestShop shop;
    shop.clock.time = fixedNow;
    shop.addTakings(QStringLiteral("20190305"), 12.5);
    shop.addTakings(QStringLiteral("20180305"), 100);
    // The report runs on its own connection with a real Qt printer, without a Program, so menu and
    // recording printer play no part.
    Store conn;
    conn.open(shop.databasePath());
    const QString pdf = shop.folder() + QStringLiteral("/report.pdf");
    QtLinePrinter printer(pdf, receiptRoll(80, 297));
    printer.setFontFace(QStringLiteral("华文中宋"));
    printSalesReport(conn, printer, shop.clock, QStringLiteral("Default"));

    const QStringList lines = readPdfText(pdf).lines;
    // The 12.50 of the fixed day is also the month's and the year's figure; the 100 from 2018 is
    // added for all time only, 112.50. The lines must be the same as those the recording printer
    // gets.
    QCOMPARE(lines, reportLines({QStringLiteral("12.50"), QStringLiteral("12.50"), QStringLiteral("12.50"),
                                 QStringLiteral("112.50")}));
}

// Provides main() and runs the private slots; the moc file included after it is needed because the
// class lives in this source file.
QTEST_MAIN(StatisticsTest)
#include "tst_statistics.moc"
