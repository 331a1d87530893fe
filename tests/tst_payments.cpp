// How customers pay with the shop extensions on: the named tenders of 付款方式 in a row of
// boxes of their own, every tender of a sale kept in 销售付款, a discount on the pending sale
// (优惠) and 抹零, with what the total, the change, the takings, the receipt and the journal
// make of them. Without the keys the till is as it was.
#include "app/program.h"
#include "backup/backupfiles.h"
#include "core/money.h"
#include "core/numbers.h"
#include "core/printedtext.h"
#include "sales/salestool.h"
#include "store/store.h"
#include "support/backgroundrun.h"
#include "support/controlcheck.h"
#include "support/counterdriving.h"
#include "support/modalwindow.h"
#include "support/queryrows.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"
#include "terminal/payments.h"
#include "terminal/returnplan.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The names and their order set the named boxes and the order of their rows in 销售付款. The test
// without 扩展功能 passes the same line to show that it is then not read.
const QString threeTenders = u"付款方式=微信,支付宝,云闪付"_s;
// The ruler is 51 characters wide on the receipt and in the day report alike, so both comparisons
// use this one constant.
const QString rulerLine(51, u'-');

// 可乐 2.50, 面包 4.00, 牛奶 3.00 and 糖 2.85: one of each comes to 12.35.
const QStringList oneOfEach{u"7"_s, u"12"_s, u"30"_s, u"40"_s};

// Pads by the cells a text takes up, not by its number of characters, because the report's columns
// mix Chinese and digits. At least one space is always added, so a text as wide as its column
// still stays apart from the next one.
QString padTo(const QString& text, int cells) {
    return text + QString(std::max(1, cells - textCells(text)), u' ');
}

// Lays out the shop on disk and in its database, so it has to run before the Program is started:
// start-up is what reads the settings. The open shift and 扩展功能=1 are part of every shop made here,
// and the caller's lines come after them.
void openShop(TestShop& shop, const QStringList& configLines) {
    shop.addArticle(7, u"可乐"_s, 2.5);
    shop.addArticle(12, u"面包"_s, 4);
    shop.addArticle(30, u"牛奶"_s, 3);
    shop.addArticle(40, u"糖"_s, 2.85);
    shop.addConfigLine(u"扩展功能=1"_s);
    shop.addOpenShift();
    for (const QString& line : configLines)
        shop.addConfigLine(line);
}

// The box of a tender by its name: the documented three, or a named one.
QLineEdit* tenderBox(Main& main, const QString& name) {
    // The three documented tenders have fixed controls. The named ones are numbered by their place
    // in 付款方式, so they are looked up by name instead.
    const TerminalControls ui(main);
    if (name == u"现金"_s)
        return ui.Text2;
    if (name == u"支票"_s)
        return ui.Text3;
    if (name == u"刷卡"_s)
        return ui.Text4;
    // A named tender's box carries the tender's name as its accessible name. Text1 is left out
    // because it takes article codes and must never be given an amount.
    for (QLineEdit* box : main.findChildren<QLineEdit*>()) {
        if (box->accessibleName() == name && box != ui.Text1)
            return box;
    }
    // A name that no box carries is a mistake in the test itself. qFatal ends the whole run here,
    // so callers can use the returned pointer without checking it.
    qFatal("no tender box %s", qPrintable(name));
}

// "微信=12.35" types 12.35 into the box of 微信.
void tender(Main& main, const QStringList& amounts) {
    // setText replaces what the box held, so a second call for the same tender overrides the
    // first. It also sends no key events, so the key filter of the boxes plays no part;
    // theNamedTendersRowMovesNothing tests that with real keys.
    for (const QString& amount : amounts) {
        const QStringList parts = amount.split(u'=');
        tenderBox(main, parts.at(0))->setText(parts.at(1));
    }
}

// The receipt's lines from the goods total to the change.
QStringList moneyLines(const QStringList& receipt) {
    // Gives the index of the first line with that beginning, or -1. The cast in the last return
    // keeps both returns of one type, which the lambda's deduced return type needs.
    auto lineOf = [&](const QString& start) {
        for (qsizetype i = 0; i < receipt.size(); ++i) {
            if (receipt.at(i).startsWith(start))
                return i;
        }
        return qsizetype(-1);
    };
    // When either line is missing, or 找零 stands before 合计, the whole receipt is returned. The
    // comparison then fails with everything that was printed in its message, not with an empty
    // list.
    const qsizetype first = lineOf(u"合计: "_s);
    const qsizetype last = lineOf(u"找零: "_s);
    return first < 0 || last < first ? receipt : receipt.mid(first, last - first + 1);
}

// The rows of the list after its lines: what is taken off the goods total.
QList<QStringList> takenOffRows(const QTreeWidget* list, int lines) {
    // The caller states how many article lines the sale has, 4 for oneOfEach. What follows them is
    // the 优惠 row, the 抹零 row, both or nothing.
    return listRows(list).mid(lines);
}

// Each row becomes one text with its columns joined by a bar, as in 1|2|支付宝|10. The ordering by
// sale and row number makes the result comparable as a list.
QStringList paidRows(TestShop& shop) {
    return rowTexts(shop.rows(u"SELECT 单号, 行号, 方式, 金额 FROM 销售付款 ORDER BY 单号, 行号"_s));
}

// Gives one text for each row of 业绩, day first. An empty list therefore means that no takings were
// booked at all, which is not the same as a row of 0.
QStringList takings(TestShop& shop) {
    return rowTexts(shop.rows(u"SELECT 日期, 销售额 FROM 业绩"_s));
}

// Finds a menu command by its caption, so tests trigger it directly without opening the menu.
QAction* command(Main& main, const char* caption) {
    return control<QAction>(main, caption);
}

// Scans the articles and gives the sale the discount typed into 优惠's box.
// What corvane-sales shows of these arguments, line by line; a status other than 0 fails the test.
QStringList salesToolLines(TestShop& shop, const QStringList& arguments) {
    // The tool gets the shop's folder and clock, so it reads the data the till just wrote and
    // takes the same day as today. The two streams write into the strings above, which must
    // outlive them.
    RecordingPrinter printer;
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = SalesTool(shop.folder(), printer, shop.clock, outStream, errStream).run(arguments);
    // QVERIFY2 returns from the function it stands in with a plain return, which does not compile
    // in one that returns a list. Inside the lambda it only leaves the lambda: the failure is
    // recorded, and the function still returns what was printed.
    [&] { QVERIFY2(status == 0, qPrintable(err)); }();
    // Blank lines are dropped, so positions that callers count in the result, such as mid(2),
    // count only lines with text.
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// The export's rows of that day after the byte-order mark.
QStringList exportedRows(TestShop& shop, const QString& day) {
    // The day is passed as both the first and the last of the range. The UTF-8 mark is three bytes
    // long and is cut off before decoding; otherwise it would stick to the first column's heading.
    // The first row returned is the heading row.
    const QString csv = shop.folder() + u"/sales.csv"_s;
    salesToolLines(shop, {u"export"_s, day, day, csv});
    return QString::fromUtf8(fileBytes(csv).mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
}

// Enters each code in the box for articles, one after the other, as a cashier would. Without a
// discount the 优惠 command is not touched, so no dialog is recorded for the sale.
void ringUp(TestShop& shop, Main& main, const QStringList& scans, const QString& discount = {}) {
    const TerminalControls ui(main);
    for (const QString& scan : scans)
        enter(ui.Text1, scan);
    if (discount.isEmpty())
        return;
    // The answer must be in place before the command is triggered, because the input box asks for
    // it while the trigger is still running. Assigning the list also drops answers left from
    // earlier.
    shop.dialogs.textAnswers = {discount};
    command(main, "优惠")->trigger();
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
// every row it added. The tests share no state: each builds its own shop or its own database
// files, so they can be run singly and in any order.
class PaymentsTest : public QObject {
    Q_OBJECT
private slots:
    void tenderSplits_data();
    void tenderSplits();
    void discounts_data();
    void discounts();
    void roundingOff_data();
    void roundingOff();
    void theDiscountGoesWithTheSale_data();
    void theDiscountGoesWithTheSale();
    void aHeldSaleKeepsItsDiscount();
    void aSaleLeftByAnEndedRunIsHeldWithItsDiscount();
    void theNamedTendersRowMovesNothing();
    void withoutTheKeysTheTillIsAsItWas_data();
    void withoutTheKeysTheTillIsAsItWas();
    void wrongKeysStopStartUpNamingTheKey_data();
    void wrongKeysStopStartUpNamingTheKey();
    void anOlderDatabaseGetsThePaymentsAfterACopy();
    void aDatabaseWithHalfThePaymentsRunsWithoutThem();
    void aRestoreCarriesTendersAndDiscountOver();
    void theDayReportAndTheExportGiveEachTender();
    void aReturnToANamedTenderShowsInTheDayReportAndTheExport();
};

// An empty refusal means that no message refuses the tenders, and an empty receipt means that the
// sale must not be settled. The two are separate because a sale can also stay open without a word,
// as in the last row.
void PaymentsTest::tenderSplits_data() {
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("refusedBox");
    QTest::addColumn<QStringList>("receipt");
    QTest::addColumn<QStringList>("paid");
    QTest::addColumn<QStringList>("messages");
    // 20.00 - 12.35 = 7.65. 销售付款 keeps the 20 that was handed over, not the 12.35 left after the
    // change.
    QTest::newRow("cash with change") << QStringList{u"现金=20"_s} << QString() << QString()
                                      << QStringList{u"合计: 12.35元"_s, u"现金: 20.00元"_s, u"找零: 7.65元"_s}
                                      << QStringList{u"1|1|现金|20"_s} << QStringList{u"请找零7.65元!"_s};
    // Nothing is left to give back, so 找零 is printed as 0.00 and no message about change appears.
    QTest::newRow("a named tender exact") << QStringList{u"微信=12.35"_s} << QString() << QString()
                                          << QStringList{u"合计: 12.35元"_s, u"微信: 12.35元"_s, u"找零: 0.00元"_s}
                                          << QStringList{u"1|1|微信|12.35"_s} << QStringList();
    // 13.00 is more than 12.35, and only cash may be paid back. With no other tender in play, the
    // message compares the amount with 合计.
    QTest::newRow("a named tender above what is due is refused")
        << QStringList{u"支付宝=13"_s} << u"支付宝金额 13.00元 超过合计 12.35元: 找零只付现金"_s << u"支付宝"_s
        << QStringList() << QStringList() << QStringList();
    // The card takes 10.00, which leaves 12.35 - 10.00 = 2.35, and 3.00 is more than that. The
    // message now names the remaining amount instead of 合计.
    QTest::newRow("a named tender above what the card leaves is refused")
        << QStringList{u"刷卡=10"_s, u"微信=3"_s} << u"微信金额 3.00元 超过应收余额 2.35元: 找零只付现金"_s << u"微信"_s
        << QStringList() << QStringList() << QStringList();
    // 10.00 + 5.00 - 12.35 = 2.65. Cash is typed second but comes first on the receipt and as row
    // 1: the order is that of the tenders, not of the typing.
    QTest::newRow("a named tender and cash with change")
        << QStringList{u"支付宝=10"_s, u"现金=5"_s} << QString() << QString()
        << QStringList{u"合计: 12.35元"_s, u"现金: 5.00元"_s, u"支付宝: 10.00元"_s, u"找零: 2.65元"_s}
        << QStringList{u"1|1|现金|5"_s, u"1|2|支付宝|10"_s} << QStringList{u"请找零2.65元!"_s};
    // The tenders add up to 17.35, so 5.00 goes back. The five that are not cash come to 7.35,
    // below the total, so the change can come wholly out of the 10.00 in cash. The documented
    // three come first, then the named ones in the order of 付款方式.
    QTest::newRow("all six kinds at once")
        << QStringList{u"现金=10"_s, u"支票=2"_s, u"刷卡=2"_s, u"微信=1"_s, u"支付宝=1"_s, u"云闪付=1.35"_s}
        << QString() << QString()
        << QStringList{u"合计: 12.35元"_s, u"现金: 10.00元"_s,  u"支票: 2.00元"_s,   u"刷卡: 2.00元"_s,
                       u"微信: 1.00元"_s,  u"支付宝: 1.00元"_s, u"云闪付: 1.35元"_s, u"找零: 5.00元"_s}
        << QStringList{u"1|1|现金|10"_s, u"1|2|支票|2"_s,   u"1|3|刷卡|2"_s,
                       u"1|4|微信|1"_s,  u"1|5|支付宝|1"_s, u"1|6|云闪付|1.35"_s}
        << QStringList{u"请找零5.00元!"_s};
    // 12.00 is 0.35 short. Unlike an amount that is too high, this brings no message; the sale
    // simply stays open.
    QTest::newRow("a named tender short of the total does nothing")
        << QStringList{u"微信=12"_s} << QString() << QString() << QStringList() << QStringList() << QStringList();
}

// What the receipt prints of the tenders is what 销售付款 keeps of them, and the takings are
// the goods total whatever paid it.
void PaymentsTest::tenderSplits() {
    QFETCH(QStringList, amounts);
    QFETCH(QString, refusal);
    QFETCH(QString, refusedBox);
    QFETCH(QStringList, receipt);
    QFETCH(QStringList, paid);
    QFETCH(QStringList, messages);
    TestShop shop;
    openShop(shop, {threeTenders});
    // The shop is complete at this point, so start() sees the setting and lays out the three named
    // boxes that tender() looks for below.
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    ringUp(shop, main, oneOfEach);
    tender(main, amounts);
    ui.Command1->click();
    // The till puts the cashier back into the box that was refused, with its whole text selected,
    // so that typing the right amount replaces the wrong one.
    if (!refusal.isEmpty()) {
        QCOMPARE(shop.dialogs.messageTexts(), QStringList{refusal});
        QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
        QLineEdit* box = tenderBox(main, refusedBox);
        // Focus can arrive only after the event loop has run, so this waits for it instead of
        // comparing once.
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), box->text());
    }
    // A sale that is not settled must leave no trace: no receipt, no tender rows, no takings and
    // no journal entry. Its four lines stay in the list, so the cashier can correct the amounts
    // and try again.
    if (receipt.isEmpty()) {
        QCOMPARE(shop.dialogs.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QVERIFY(shop.printer.documents.isEmpty());
        QCOMPARE(paidRows(shop), QStringList());
        QCOMPARE(takings(shop), QStringList());
        QCOMPARE(shop.value(u"SELECT count(*) FROM 销售单"_s).toInt(), 0);
        QCOMPARE(ui.bg->topLevelItemCount(), 4);
        return;
    }
    QCOMPARE(moneyLines(shop.printer.lastDocumentLines()), receipt);
    QCOMPARE(paidRows(shop), paid);
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    // The day comes from the shop's set clock. The amount is 12.35 in every row that settles,
    // though the money handed over ranges from 12.35 to 20.
    QCOMPARE(takings(shop), QStringList{u"20260105|12.35"_s});
    QCOMPARE(rowTexts(shop.rows(u"SELECT 合计, 优惠, 抹零, 状态 FROM 销售单"_s)), QStringList{u"12.35|0|0|已结算"_s});
    // Settling empties the boxes, so the next customer does not start with these amounts. The part
    // before the equals sign is the tender's name.
    for (const QString& amount : amounts)
        QCOMPARE(tenderBox(main, amount.section(u'=', 0, 0))->text(), QString());
    // The reprint reads the tenders back from the journal.
    const std::optional<SaleRecord> kept = [&] {
        // The store lives only inside the lambda, so this second, read-only opening of the
        // database ends before the comparisons begin.
        Store store;
        store.open(shop.databasePath(), Store::Access::ReadOnly);
        return store.sale(1);
    }();
    // Must come before kept is dereferenced; on failure QVERIFY leaves the test here.
    QVERIFY(kept);
    QStringList keptLines;
    for (const TenderAmount& given : kept->tenders())
        keptLines << given.name + u": "_s + moneyText(given.amount) + u"元"_s;
    // Cuts the first line, 合计, and the last, 找零, from the expected receipt, which leaves just the
    // tenders. Of the four lines for cash and 支付宝, the two in the middle remain.
    QCOMPARE(keptLines, receipt.mid(1, receipt.size() - 2));
}

// A refused discount is followed by a normal sale at full price, so those rows too have a receipt,
// a change message and a journal entry. The last column holds 合计, 优惠 and 抹零 as the journal keeps
// them.
void PaymentsTest::discounts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QStringList>("receipt");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kept");
    const QList<QStringList> noRow;
    // Ten percent of 12.35 is 1.235, which is kept as 1.23, and 12.35 - 1.23 = 11.12. The change
    // is 20.00 - 11.12 = 8.88. 合计 stays at the goods total in the journal, with the discount
    // beside it.
    QTest::newRow("10% off 12.35 leaves 11.12")
        << u"10%"_s << QString() << u"11.12"_s << u"20"_s
        << QStringList{u"合计: 12.35元"_s, u"优惠: -1.23"_s, u"应收: 11.12元"_s, u"现金: 20.00元"_s, u"找零: 8.88元"_s}
        << u"请找零8.88元!"_s << u"12.35|1.23|0"_s;
    // 折 names the part that is still paid, so 9折 pays nine tenths and takes off the same 1.23 as
    // 10%. Exact cash brings no change message.
    QTest::newRow("9折 is the same ten percent")
        << u"9折"_s << QString() << u"11.12"_s << u"11.12"_s
        << QStringList{u"合计: 12.35元"_s, u"优惠: -1.23"_s, u"应收: 11.12元"_s, u"现金: 11.12元"_s, u"找零: 0.00元"_s}
        << QString() << u"12.35|1.23|0"_s;
    // Two digits before 折 are read as hundredths: 95 of 100 are paid. Five percent of 12.35 is
    // 0.6175, kept as 0.62, which leaves 11.73.
    QTest::newRow("95折 is five percent off")
        << u"95折"_s << QString() << u"11.73"_s << u"20"_s
        << QStringList{u"合计: 12.35元"_s, u"优惠: -0.62"_s, u"应收: 11.73元"_s, u"现金: 20.00元"_s, u"找零: 8.27元"_s}
        << u"请找零8.27元!"_s << u"12.35|0.62|0"_s;
    // A bare number is money, not a percentage: 12.35 - 5.00 = 7.35, and 10.00 in cash gives 2.65
    // back.
    QTest::newRow("an amount off") << u"5"_s << QString() << u"7.35"_s << u"10"_s
                                   << QStringList{u"合计: 12.35元"_s, u"优惠: -5.00"_s, u"应收: 7.35元"_s,
                                                  u"现金: 10.00元"_s, u"找零: 2.65元"_s}
                                   << u"请找零2.65元!"_s << u"12.35|5|0"_s;
    // Shared by the three refused rows. After the message the sale goes on as if nothing had been
    // typed, and 20.00 gives 7.65 back.
    const QStringList undiscounted{u"合计: 12.35元"_s, u"现金: 20.00元"_s, u"找零: 7.65元"_s};
    // 13 is above the goods total of 12.35, so the amount due would fall below zero.
    QTest::newRow("more than the goods total is refused")
        << u"13"_s << u"优惠不能超过商品合计 12.35元!"_s << u"12.35"_s << u"20"_s << undiscounted << u"请找零7.65元!"_s
        << u"12.35|0|0"_s;
    QTest::newRow("a negative discount is refused") << u"-5"_s << u"优惠不能是负数!"_s << u"12.35"_s << u"20"_s
                                                    << undiscounted << u"请找零7.65元!"_s << u"12.35|0|0"_s;
    // The number has to be in digits; 九 written as a character is not read. The message lists the
    // forms that are accepted.
    QTest::newRow("an unreadable discount is refused")
        << u"九折"_s << u"优惠请输入折扣(如 9折、95折、10%)或金额(如 5)!"_s << u"12.35"_s << u"20"_s << undiscounted
        << u"请找零7.65元!"_s << u"12.35|0|0"_s;
}

// The total shows the amount due and the list a last line with the discount; the tender
// check, the change and the takings go by the amount due.
void PaymentsTest::discounts() {
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, total);
    QFETCH(QString, cash);
    QFETCH(QStringList, receipt);
    QFETCH(QString, change);
    QFETCH(QString, kept);
    TestShop shop;
    openShop(shop, {});
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // Rings up the four articles and answers the prompt of 优惠 with the typed text. The prompt is
    // the first dialog recorded, and a refusal follows it as a message.
    ringUp(shop, main, oneOfEach, typed);
    QCOMPARE(shop.dialogs.shown.first().title, u"优惠"_s);
    QCOMPARE(shop.dialogs.shown.first().kind, RecordingDialogs::Shown::Kind::Input);
    QCOMPARE(shop.dialogs.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
    QCOMPARE(ui.TotMoney->text(), total);
    // The expected list row is taken from the expected receipt. The prefix is four characters
    // long, two for the name, a colon and a space, so "优惠: -1.23" gives "-1.23". In the refused
    // rows the second line is cash and no row is expected.
    const QString discount = receipt.at(1).startsWith(u"优惠"_s) ? receipt.at(1).sliced(4) : QString();
    QList<QStringList> takenOff;
    if (!discount.isEmpty())
        takenOff.append({QString(), u"优惠"_s, QString(), QString(), discount});
    QCOMPARE(takenOffRows(ui.bg, 4), takenOff);
    // Forgets the prompt and a possible refusal, so that the check after settling sees only the
    // message about change.
    shop.dialogs.clear();
    // A cent short of the amount due does nothing.
    tender(main, {u"现金="_s + moneyText(leadingNumber(total) - 0.01)});
    // For a total of 11.12 this tries 11.11. It proves that the tender check goes by the amount
    // due and leaves no tolerance for a cent.
    ui.Command1->click();
    QVERIFY(shop.printer.documents.isEmpty());
    tender(main, {u"现金="_s + cash});
    ui.Command1->click();
    QCOMPARE(moneyLines(shop.printer.lastDocumentLines()), receipt);
    QCOMPARE(shop.dialogs.messageTexts(), change.isEmpty() ? QStringList() : QStringList{change});
    // Turning the total into a number and back gives it the form in which rowTexts shows database
    // values, without trailing zeros.
    QCOMPARE(takings(shop), QStringList{u"20260105|"_s + QString::number(leadingNumber(total))});
    QCOMPARE(rowTexts(shop.rows(u"SELECT 合计, 优惠, 抹零 FROM 销售单"_s)), QStringList{kept});
    // The discount of the pending sale is removed when the sale is settled. The refused rows never
    // stored one, so the table is empty for them as well.
    QCOMPARE(rowTexts(shop.rows(u"SELECT * FROM 临时优惠"_s)), QStringList());
}

// The total and the list rows are what the till shows before any tender is typed; the receipt and
// the kept values are what settling makes of them. The two can differ, because the round-off is
// dropped when no cash is taken. The last column ends with the takings.
void PaymentsTest::roundingOff_data() {
    QTest::addColumn<QString>("roundOff");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QList<QStringList>>("takenOff");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QStringList>("receipt");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("kept");
    const QStringList roundedToJiao{u"抹零"_s, u"-0.05"_s};
    // Rounding goes down to the full 角: 12.35 loses 0.05. Cash of 12.30 is enough, and the takings
    // get 12.3, while 合计 stays 12.35.
    QTest::newRow("角 with cash: 12.35 is due 12.30, and exactly that settles")
        << u"角"_s << QString() << u"12.30"_s << QList<QStringList>{{QString(), u"抹零"_s, {}, {}, u"-0.05"_s}}
        << QStringList{u"现金=12.30"_s}
        << QStringList{u"合计: 12.35元"_s, u"抹零: -0.05元"_s, u"应收: 12.30元"_s, u"现金: 12.30元"_s,
                       u"找零: 0.00元"_s}
        << QStringList() << u"12.35|0|0.05|12.3"_s;
    // Down to the full 元 takes off 0.35. The change is counted from the rounded amount: 20.00 -
    // 12.00 = 8.00.
    QTest::newRow("元 with cash: 12.35 is due 12.00, the change from it")
        << u"元"_s << QString() << u"12.00"_s << QList<QStringList>{{QString(), u"抹零"_s, {}, {}, u"-0.35"_s}}
        << QStringList{u"现金=20"_s}
        << QStringList{u"合计: 12.35元"_s, u"抹零: -0.35元"_s, u"应收: 12.00元"_s, u"现金: 20.00元"_s,
                       u"找零: 8.00元"_s}
        << QStringList{u"请找零8.00元!"_s} << u"12.35|0|0.35|12"_s;
    // The order matters. The discount first gives 11.12, then the rounding takes 0.02 and leaves
    // 11.10. Rounding first would give 12.30, and nine tenths of that is 11.07.
    QTest::newRow("角 after a discount: 11.12 is due 11.10")
        << u"角"_s << u"9折"_s << u"11.10"_s
        << QList<QStringList>{{QString(), u"优惠"_s, {}, {}, u"-1.23"_s}, {QString(), u"抹零"_s, {}, {}, u"-0.02"_s}}
        << QStringList{u"现金=20"_s} << QStringList{u"合计: 12.35元"_s, u"优惠: -1.23"_s,   u"抹零: -0.02元"_s,
                                                    u"应收: 11.10元"_s, u"现金: 20.00元"_s, u"找零: 8.90元"_s}
        << QStringList{u"请找零8.90元!"_s} << u"12.35|1.23|0.02|11.1"_s;
    // The till shows 12.30 as long as no tender is given, but a card can pay the odd cents. The
    // sale is settled at 12.35, with no 抹零 line on the receipt and a round-off of 0 in the
    // journal.
    QTest::newRow("角 with card: not applied, the card pays the exact amount")
        << u"角"_s << QString() << u"12.30"_s << QList<QStringList>{{QString(), u"抹零"_s, {}, {}, u"-0.05"_s}}
        << QStringList{u"刷卡=12.35"_s} << QStringList{u"合计: 12.35元"_s, u"刷卡: 12.35元"_s, u"找零: 0.00元"_s}
        << QStringList() << u"12.35|0|0|12.35"_s;
    // The cashier has typed the total on display, 12.00, but without cash 12.35 is due. As the
    // display itself misled here, the till explains it in a message and does not just stay silent.
    // Nothing is kept, so the last column is not compared.
    QTest::newRow("元 with card of the rounded amount: not applied, nothing settles")
        << u"元"_s << QString() << u"12.00"_s << QList<QStringList>{{QString(), u"抹零"_s, {}, {}, u"-0.35"_s}}
        << QStringList{u"刷卡=12"_s} << QStringList() << QStringList{u"不收现金时不抹零, 应收 12.35元"_s} << QString();
    // The value 0 is valid and turns the rounding off: no extra row, no extra receipt line.
    QTest::newRow("抹零=0 rounds nothing")
        << u"0"_s << QString() << u"12.35"_s << QList<QStringList>() << QStringList{u"现金=12.35"_s}
        << QStringList{u"合计: 12.35元"_s, u"现金: 12.35元"_s, u"找零: 0.00元"_s} << QStringList()
        << u"12.35|0|0|12.35"_s;
}

// 抹零 comes after the discount and applies to a sale that takes cash: the total shows the
// rounded amount, the change and the takings use it.
void PaymentsTest::roundingOff() {
    QFETCH(QString, roundOff);
    QFETCH(QString, discount);
    QFETCH(QString, total);
    QFETCH(QList<QStringList>, takenOff);
    QFETCH(QStringList, amounts);
    QFETCH(QStringList, receipt);
    QFETCH(QStringList, messages);
    QFETCH(QString, kept);
    TestShop shop;
    openShop(shop, {u"抹零="_s + roundOff});
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    ringUp(shop, main, oneOfEach, discount);
    // Checked before any tender is typed, because at this point the rounding is always shown, even
    // in the rows that go on to pay by card.
    QCOMPARE(ui.TotMoney->text(), total);
    QCOMPARE(takenOffRows(ui.bg, 4), takenOff);
    // Removes the prompt of 优惠 from the record, so the messages compared below come from settling
    // alone.
    shop.dialogs.clear();
    tender(main, amounts);
    ui.Command1->click();
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    if (receipt.isEmpty()) {
        QVERIFY(shop.printer.documents.isEmpty());
        QCOMPARE(takings(shop), QStringList());
        return;
    }
    QCOMPARE(moneyLines(shop.printer.lastDocumentLines()), receipt);
    // The query joins the two tables without a condition. That gives a single row only because
    // there is exactly one sale and one day of takings.
    QCOMPARE(rowTexts(shop.rows(u"SELECT 合计, 优惠, 抹零, 销售额 FROM 销售单, 业绩"_s)), QStringList{kept});
}

// The value only picks the branch in the test below. Between them the rows cover the ways a sale
// can end: paid, thrown away, or emptied by taking off its last line.
void PaymentsTest::theDiscountGoesWithTheSale_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("settled") << u"settle"_s;
    QTest::newRow("cancelled") << u"cancel"_s;
    QTest::newRow("its last line taken off with 删除行") << u"remove"_s;
    QTest::newRow("its last line given quantity 0") << u"quantity"_s;
}

// The next customer's sale starts without the discount of the one before.
void PaymentsTest::theDiscountGoesWithTheSale() {
    QFETCH(QString, end);
    TestShop shop;
    openShop(shop, {});
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    ringUp(shop, main, {u"7"_s}, u"1"_s);
    QCOMPARE(ui.TotMoney->text(), u"1.50"_s);
    // The pending discount is stored under the operator. Of the two value columns one is filled
    // and the other is NULL: here an amount of 1, in the held-sale test a percentage.
    QCOMPARE(rowTexts(shop.rows(u"SELECT 操作员, 折扣, 金额 FROM 临时优惠"_s)), QStringList{u"Default|NULL|1"_s});
    if (end == u"settle"_s) {
        ui.Text2->setText(u"1.5"_s);
        ui.Command1->click();
    } else if (end == u"cancel"_s) {
        shop.dialogs.yesNoAnswers = {true};
        ui.Command2->click();
    } else {
        // Row 0 is the article; the row after it is the discount. One branch serves both commands,
        // so it prepares a yes as well as a quantity of 0 before triggering either.
        selectRow(ui.bg, 0);
        shop.dialogs.yesNoAnswers = {true};
        shop.dialogs.textAnswers = {u"0"_s};
        command(main, end == u"remove"_s ? "删除行" : "数量")->trigger();
    }
    // The check on the table comes before the next scan, and the checks on the screen after it, so
    // both the stored discount and the shown one are proved gone. The new sale costs 2.50 and has
    // one row only.
    QCOMPARE(rowTexts(shop.rows(u"SELECT * FROM 临时优惠"_s)), QStringList());
    enter(ui.Text1, u"7"_s);
    QCOMPARE(ui.TotMoney->text(), u"2.50"_s);
    QCOMPARE(ui.bg->topLevelItemCount(), 1);
}

// Follows one discount through both tables: from 临时优惠 to 挂单优惠 when the sale is held, and back when
// it is taken up again. Another sale in between must not pick it up.
void PaymentsTest::aHeldSaleKeepsItsDiscount() {
    TestShop shop;
    openShop(shop, {u"抹零=角"_s});
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // 9折 leaves 11.12 and the rounding to 角 leaves 11.10. The rows are remembered with both
    // reductions, so that the sale can be compared as a whole after its return.
    ringUp(shop, main, oneOfEach, u"9折"_s);
    const QList<QStringList> before = listRows(ui.bg);
    QCOMPARE(ui.TotMoney->text(), u"11.10"_s);
    command(main, "挂单")->trigger();
    QCOMPARE(ui.bg->topLevelItemCount(), 0);
    QCOMPARE(ui.TotMoney->text(), u"0.00"_s);
    QCOMPARE(rowTexts(shop.rows(u"SELECT * FROM 临时优惠"_s)), QStringList());
    // The percentage itself is stored, 10 for 9折, and not the 1.23 it came to. The row now belongs
    // to the held sale's number, no longer to the operator.
    QCOMPARE(rowTexts(shop.rows(u"SELECT 挂单号, 折扣, 金额 FROM 挂单优惠"_s)), QStringList{u"1|10|NULL"_s});

    // Another customer in between pays the full price.
    enter(ui.Text1, u"7"_s);
    QCOMPARE(ui.TotMoney->text(), u"2.50"_s);
    ui.Text2->setText(u"2.5"_s);
    ui.Command1->click();

    QList<QStringList> shown;
    QString title;
    // Set up before the command is triggered, because the chooser is a modal window and holds up
    // the trigger until it is answered. Return takes the one sale on offer, and what the window
    // showed is left in the two variables.
    answerChooser(&shown, &title, {Qt::Key_Return});
    command(main, "取单")->trigger();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().at(4), u"11.10"_s); // the total as the till showed it
    QCOMPARE(listRows(ui.bg), before);
    QCOMPARE(ui.TotMoney->text(), u"11.10"_s);
    // The discount has moved and was not copied: its row under the held sale is gone, and the
    // operator has the same ten percent again.
    QCOMPARE(rowTexts(shop.rows(u"SELECT count(*) FROM 挂单优惠"_s)), QStringList{u"0"_s});
    QCOMPARE(rowTexts(shop.rows(u"SELECT 操作员, 折扣, 金额 FROM 临时优惠"_s)), QStringList{u"Default|10|NULL"_s});
    shop.dialogs.clear();
    ui.Text2->setText(u"11.1"_s);
    ui.Command1->click();
    // Cash of exactly 11.10 settles the sale, so the round-off applies too. 12.35 - 1.23 - 0.02 =
    // 11.10, just as if the sale had never been held.
    QCOMPARE(moneyLines(shop.printer.lastDocumentLines()),
             (QStringList{u"合计: 12.35元"_s, u"优惠: -1.23"_s, u"抹零: -0.02元"_s, u"应收: 11.10元"_s,
                          u"现金: 11.10元"_s, u"找零: 0.00元"_s}));
}

// With the extensions on, start-up holds the lines a run left behind; their discount goes with them.
void PaymentsTest::aSaleLeftByAnEndedRunIsHeldWithItsDiscount() {
    // The line and its discount are written straight into the database before the Program exists,
    // which is the state an ended run leaves behind: two pieces of article 7 and 1 off.
    TestShop shop;
    openShop(shop, {});
    shop.addPendingLine(7, u"Default"_s, 2);
    shop.exec(u"INSERT INTO 临时优惠 (操作员, 折扣, 金额) VALUES ('Default', NULL, 1)"_s);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Nothing may stay under the operator; otherwise the first customer after start-up would get
    // the old discount. It is found again under held sale 1, still as an amount.
    QCOMPARE(rowTexts(shop.rows(u"SELECT * FROM 临时优惠"_s)), QStringList());
    QCOMPARE(rowTexts(shop.rows(u"SELECT 挂单号, 折扣, 金额 FROM 挂单优惠"_s)), QStringList{u"1|NULL|1"_s});
}

// The named tenders' row lies below the two documented rows; the window grows by it and the
// documented controls keep their places, and the new boxes come last in the tab order.
void PaymentsTest::theNamedTendersRowMovesNothing() {
    // The setting mixes a space after a comma with a full-width comma. The labels expected below
    // show that both are accepted and that the names are trimmed.
    TestShop shop;
    openShop(shop, {u"付款方式=微信, 支付宝，云闪付,数字人民币"_s});
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // The new row starts at 280, 32 below the row of documented tenders at 248. Each pair takes
    // 114 across: a label 57 wide, a gap of 1, a box of 49 and 7 of space. The fourth box ends at
    // 408 + 49 = 457, inside the width of 465, so four is what fits.
    compareControls(&main, {
                               {"bg", {0, 0, 465, 209}, QString()},
                               {"Label1", {8, 216, 57, 17}, u"商品编号"_s},
                               {"Text1", {64, 216, 105, 24}, QString()},
                               {"Label3", {176, 216, 65, 17}, u"合计(元): "_s},
                               {"TotMoney", {232, 216, 65, 17}, u"0.00"_s},
                               {"Command2", {296, 216, 41, 25}, u"取消"_s},
                               {"Command1", {344, 216, 113, 57}, u"结算"_s},
                               {"Label2", {8, 248, 105, 17}, u"现金 支票 刷卡"_s},
                               {"Text2", {96, 248, 49, 24}, QString()},
                               {"Text3", {152, 248, 49, 24}, QString()},
                               {"Text4", {208, 248, 49, 24}, QString()},
                               {"Label4", {264, 248, 73, 17}, u"打印机字体"_s},
                               {"Label5", {8, 280, 57, 17}, u"微信"_s},
                               {"Text5", {66, 280, 49, 24}, QString()},
                               {"Label6", {122, 280, 57, 17}, u"支付宝"_s},
                               {"Text6", {180, 280, 49, 24}, QString()},
                               {"Label7", {236, 280, 57, 17}, u"云闪付"_s},
                               {"Text7", {294, 280, 49, 24}, QString()},
                               {"Label8", {350, 280, 57, 17}, u"数字人民币"_s},
                               {"Text8", {408, 280, 49, 24}, QString()},
                           });
    // A comparison that fails inside compareControls leaves only that function. Without this check
    // the test would go on and look for controls that may not exist.
    if (QTest::currentTestFailed())
        return;
    // 313 is the height of 281 without named tenders plus the 32 of the new row.
    QCOMPARE(main.centralWidget()->size(), QSize(465, 313));
    const QList<QLineEdit*> named{control<QLineEdit>(main, "Text5"), control<QLineEdit>(main, "Text6"),
                                  control<QLineEdit>(main, "Text7"), control<QLineEdit>(main, "Text8")};
    // tenderBox finds boxes by this name, so the other tests rely on it as well. The buddy ties
    // the visible label to its box.
    QCOMPARE(named.at(1)->accessibleName(), u"支付宝"_s);
    QCOMPARE(control<QLabel>(main, "Label6")->buddy(), named.at(1));
    QCOMPARE(named.at(0)->font().family(), ui.Text2->font().family());
    QTRY_COMPARE(QApplication::focusWidget(), ui.bg);
    // Starts from the list, which has the focus after start-up. Eleven presses of Tab visit each
    // control once and end at the list again, so the test covers the whole circle.
    const QList<QWidget*> order{ui.Text1,    ui.Text2,    ui.Text3,    ui.Text4,    ui.Command1, ui.Command2,
                                named.at(0), named.at(1), named.at(2), named.at(3), ui.bg};
    for (QWidget* next : order) {
        // Each key goes to whichever control has the focus at that moment, since Tab moves on from
        // there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // The tender key filter: digits and the point pass, anything else beeps.
    QTest::keyClicks(named.at(2), u"12a.5"_s);
    QCOMPARE(named.at(2)->text(), u"12.5"_s);
    QCOMPARE(shop.dialogs.beeps, 1);
}

// The two rows come from opposite sides: one gives the keys without 扩展功能, the other 扩展功能 without
// the keys. In both the window must look the same.
void PaymentsTest::withoutTheKeysTheTillIsAsItWas_data() {
    QTest::addColumn<bool>("extensions");
    QTest::newRow("without 扩展功能, 付款方式 and 抹零 are not read") << false;
    QTest::newRow("扩展功能=1 without 付款方式 and 抹零") << true;
}

// The window has its documented controls at their size, the receipt its documented lines and
// the journal the sale as ever; only the extensions keep the tender in 销售付款.
void PaymentsTest::withoutTheKeysTheTillIsAsItWas() {
    QFETCH(bool, extensions);
    TestShop shop;
    shop.addArticle(7, u"可乐"_s, 2.5);
    // The documented keys given, so that the till has nothing to write back.
    if (!shop.onServer())
        shop.addConfigLine(u"数据库路径="_s + shop.databasePath());
    shop.addConfigLine(u"商店名称=小店"_s);
    shop.addConfigLine(u"附言="_s);
    if (extensions)
        shop.addConfigLine(u"扩展功能=1"_s);
    else
        for (const QString& line : {threeTenders, u"抹零=元"_s})
            shop.addConfigLine(line);
    // Read after the last setting is added and before start-up, so that the comparison at the end
    // would show anything the till writes into the file.
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // The height without a row for named tenders. Text5 would be the first box of that row, so its
    // absence means that there is none.
    QCOMPARE(main.centralWidget()->size(), QSize(465, 281));
    QVERIFY(!main.findChild<QLineEdit*>(u"Text5"_s));
    // The command 优惠 depends on 扩展功能 alone and not on 付款方式 or 抹零.
    QCOMPARE(main.findChildren<QAction*>(u"优惠"_s).size(), extensions ? 1 : 0);
    // Five scans of one article make a single line with quantity 5: 5 x 2.50 = 12.50.
    for (int scan = 0; scan < 5; ++scan)
        enter(ui.Text1, u"7"_s);
    QCOMPARE(ui.TotMoney->text(), u"12.50"_s);
    QCOMPARE(ui.bg->topLevelItemCount(), 1);
    ui.Text2->setText(u"20"_s);
    ui.Command1->click();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{u"请找零7.50元!"_s});
    // Built line by line and compared whole, so that an extra or missing line is noticed too. Only
    // the line with the sale's number depends on the extensions.
    QStringList receipt{u"欢迎光临小店"_s, u"2026年01月05日"_s, u"09:05:03 操作员: Default"_s};
    if (extensions)
        receipt << u"单号: 1"_s;
    receipt << rulerLine << u"名称       数量  单价        小计"_s << u"可乐     5    2.50     12.50"_s << rulerLine
            << u"合计: 12.50元"_s << u"现金: 20.00元"_s << u"找零: 7.50元"_s << rulerLine << QString() << rulerLine;
    QCOMPARE(shop.printer.lastDocumentLines(), receipt);
    QCOMPARE(
        rowTexts(shop.rows(u"SELECT 单号, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 店名, 附言, 状态, 优惠, 抹零 "
                           u"FROM 销售单"_s)),
        QStringList{u"1|20260105|Default|12.5|20|0|0|7.5|小店||已结算|0|0"_s});
    QCOMPARE(rowTexts(shop.rows(u"SELECT 单号, 行号, 商品编号, 商品名, 数量, 单价 FROM 销售明细"_s)),
             QStringList{u"1|1|7|可乐|5|2.5"_s});
    // The journal entry above is the same in both rows. 销售付款 is the one table that differs: it
    // stays empty without the extensions.
    QCOMPARE(paidRows(shop), extensions ? QStringList{u"1|1|现金|20"_s} : QStringList());
    QCOMPARE(takings(shop), QStringList{u"20260105|12.5"_s});
    // Closed before the comparison, so that anything written on closing would be noticed as well.
    main.close();
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// Each message repeats the line as it stands in the file and gives the reason in brackets, so the
// shop can find and correct it. The rows cover too many names, empty names, repeated names and an
// unknown step for 抹零.
void PaymentsTest::wrongKeysStopStartUpNamingTheKey_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("five named tenders")
        << u"付款方式=微信,支付宝,云闪付,数字人民币,京东支付"_s
        << u"Config.ini 设置有误: 付款方式=微信,支付宝,云闪付,数字人民币,京东支付 (最多 4 种付款方式, 这里有 5 种)"_s;
    // An empty name is refused and not skipped, between two commas as well as after the last one.
    QTest::newRow("an empty name between two")
        << u"付款方式=微信,,支付宝"_s << u"Config.ini 设置有误: 付款方式=微信,,支付宝 (付款方式的名称不能为空)"_s;
    QTest::newRow("a comma at the end") << u"付款方式=微信,"_s
                                        << u"Config.ini 设置有误: 付款方式=微信, (付款方式的名称不能为空)"_s;
    QTest::newRow("a name twice") << u"付款方式=微信,微信"_s
                                  << u"Config.ini 设置有误: 付款方式=微信,微信 (重复的付款方式: 微信)"_s;
    // The three documented names count as taken already, so 刷卡 is a repetition even when it is the
    // only name given.
    QTest::newRow("the name of a documented tender")
        << u"付款方式=刷卡"_s << u"Config.ini 设置有误: 付款方式=刷卡 (重复的付款方式: 刷卡)"_s;
    QTest::newRow("a round-off to the fen") << u"抹零=分"_s << u"Config.ini 设置有误: 抹零=分 (可用: 0, 角, 元)"_s;
}

void PaymentsTest::wrongKeysStopStartUpNamingTheKey() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    TestShop shop;
    openShop(shop, {line});
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    // start() returns false, so there is no till to drive. Exactly one message and one exit status
    // of 1 are expected, and the settings stay as they were, byte for byte.
    QVERIFY(!program.start());
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{message});
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// The tables and the journal's two columns are added to a database from before them as the
// journal was: after a verified copy of a file, in one transaction; the sales from before
// read with neither discount nor round-off.
void PaymentsTest::anOlderDatabaseGetsThePaymentsAfterACopy() {
    // The older state is made by taking a current database and removing what the payments need.
    // The sale is inserted first, without the two columns, so that they come back for a row that
    // already exists.
    TestShop shop;
    openShop(shop, {threeTenders});
    shop.exec(u"INSERT INTO 销售单 (单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态) "
              u"VALUES (1, '2026-01-04 10:00:00', '20260104', 'Default', 2.5, 5, 0, 0, 2.5, '已结算')"_s);
    for (const char* table : {"销售付款", "临时优惠", "挂单优惠"})
        shop.exec(u"DROP TABLE "_s + QString::fromUtf8(table));
    shop.exec(u"ALTER TABLE 销售单 DROP COLUMN 优惠"_s);
    shop.exec(u"ALTER TABLE 销售单 DROP COLUMN 抹零"_s);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The change is made without a message. The earlier sale gets 0 in both columns and not NULL.
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
    QCOMPARE(rowTexts(shop.rows(u"SELECT 单号, 优惠, 抹零 FROM 销售单"_s)), QStringList{u"1|0|0"_s});
    Main& main = program.main();
    // Proves that the added tables work for a new sale: 2.50 - 1.00 = 1.50, paid by 微信. It gets
    // number 2, and no tender row is invented for sale 1.
    ringUp(shop, main, {u"7"_s}, u"1"_s);
    tender(main, {u"微信=1.5"_s});
    TerminalControls(main).Command1->click();
    QCOMPARE(paidRows(shop), QStringList{u"2|1|微信|1.5"_s});
    QCOMPARE(rowTexts(shop.rows(u"SELECT 单号, 优惠, 抹零 FROM 销售单 ORDER BY 单号"_s)),
             (QStringList{u"1|0|0"_s, u"2|1|0"_s}));
    // With a database on a server there is no file to copy, so this part applies only to a file.
    if (!shop.onServer()) {
        // The start-up's check lays a snapshot of the file beside the copies while it runs.
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
        // Looked at only after the background run has ended, because until then its snapshot would
        // be counted as a second copy.
        const QStringList copies = QDir(backupFolderOf(shop.databasePath())).entryList(QDir::Files);
        QVERIFY2(copies.size() == 1, qPrintable(copies.join(u' ')));
        QVERIFY2(copies.first().startsWith(u"数据库-"_s), qPrintable(copies.first()));
    }
}

// A set of which a part is missing is not repaired on a guess: the till says so once, shows no
// named tenders and takes no discount.
void PaymentsTest::aDatabaseWithHalfThePaymentsRunsWithoutThem() {
    // Only one of the three tables is removed. That sets it apart from the older database, where
    // all of them are missing and are added.
    TestShop shop;
    openShop(shop, {threeTenders, u"抹零=角"_s});
    shop.exec(u"DROP TABLE 挂单优惠"_s);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{paymentsOffMessage()});
    shop.dialogs.clear();
    Main& main = program.main();
    QVERIFY(!main.findChild<QLineEdit*>(u"Text5"_s));
    QCOMPARE(main.centralWidget()->size(), QSize(465, 281));
    // The command is still there, but it answers with the message instead of asking for a
    // discount. The prepared answer is not used.
    ringUp(shop, main, oneOfEach, u"9折"_s);
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{paymentsOffMessage()});
    const TerminalControls ui(main);
    // The full goods total: neither the discount nor 抹零=角 has any effect. Plain cash sales go on,
    // and the till does not exit.
    QCOMPARE(ui.TotMoney->text(), u"12.35"_s);
    ui.Text2->setText(u"12.35"_s);
    ui.Command1->click();
    QCOMPARE(takings(shop), QStringList{u"20260105|12.35"_s});
    QVERIFY(shop.exit.statuses.isEmpty());
}

// A restore writes the sales made after its copy into the copy: their tenders and their
// discount come along, and the takings get the amount due.
void PaymentsTest::aRestoreCarriesTendersAndDiscountOver() {
    // Works on two database files directly, without a till. One stands for the data in use, the
    // other for the copy that is restored.
    QTemporaryDir folder;
    const QString current = folder.filePath(u"现在.mdb"_s);
    const QString copy = folder.filePath(u"备份.mdb"_s);
    Store::createEmpty(current);
    Store::createEmpty(copy);
    // The amounts have to agree with each other: 5 x 2.50 = 12.50, less 1.25 and 0.05 gives 11.20,
    // and 5.00 in cash with 6.20 by 微信 is just that, so the change is 0.
    SaleRecord sale;
    sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0));
    sale.dayKey = u"20260105"_s;
    sale.operatorName = u"Default"_s;
    sale.lines = {{7, u"可乐"_s, 5, 2.5}};
    sale.goodsTotal = 12.5;
    sale.discount = 1.25;
    sale.roundOff = 0.05;
    sale.cash = 5;
    sale.namedTenders = {{u"微信"_s, 6.2}};
    sale.tendersKept = true;
    sale.change = 0;
    QList<SaleRecord> made;
    {
        // The block ends this store before the other file is opened. A sale is booked in two
        // steps: beginSale gives it a number, and settleSale with that number adds it to the
        // takings.
        Store store;
        store.open(current);
        store.settleSale(store.beginSale(sale), u"recorded/1"_s, QString());
        made = store.salesOfDays(sale.dayKey, sale.dayKey);
        QCOMPARE(moneyText(store.firstTakingsOf(sale.dayKey).value()), u"11.20"_s);
    }
    QCOMPARE(made.size(), 1);
    // Checks the reading first, so that a tender lost there is not blamed on the carrying over.
    QCOMPARE(made.first().namedTenders, sale.namedTenders);
    Store restored;
    restored.open(copy);
    restored.carryOverSales(made);
    // The copy was empty, so the sale is its number 1. The takings are 11.20 again and not the
    // goods total of 12.50, so carrying over books the amount due as settling does.
    const SaleRecord carried = restored.sale(1).value();
    QCOMPARE(carried.tenders(), sale.tenders());
    QCOMPARE(carried.discount, 1.25);
    QCOMPARE(carried.roundOff, 0.05);
    QCOMPARE(moneyText(restored.firstTakingsOf(sale.dayKey).value()), u"11.20"_s);
}

// Four sales of one day: one discounted and paid by 微信, one rounded off and paid in cash,
// one paid by card and 支付宝, one by 微信 again. The day's report gives each tender's total and holds 业绩
// against what was due.
void PaymentsTest::theDayReportAndTheExportGiveEachTender() {
    // 抹零=角 is on for all four sales but reaches only the one paid in cash. The block around the
    // till ends it before the tool reads the same folder.
    TestShop shop;
    openShop(shop, {threeTenders, u"抹零=角"_s});
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        Main& main = program.main();
        const TerminalControls ui(main);
        ringUp(shop, main, oneOfEach, u"9折"_s);
        // 11.12 and not the 11.10 on display, since a sale without cash is not rounded.
        tender(main, {u"微信=11.12"_s});
        ui.Command1->click();
        // Rounded to 12.30, so 20.00 in cash gives 7.70 back.
        ringUp(shop, main, oneOfEach);
        tender(main, {u"现金=20"_s});
        ui.Command1->click();
        ringUp(shop, main, oneOfEach);
        tender(main, {u"刷卡=10"_s, u"支付宝=2.35"_s});
        ui.Command1->click();
        ringUp(shop, main, oneOfEach);
        tender(main, {u"微信=12.35"_s});
        ui.Command1->click();
    }
    // 11.12 + 12.30 + 12.35 + 12.35 = 48.12.
    QCOMPARE(moneyText(shop.value(u"SELECT 销售额 FROM 业绩"_s).toDouble()), u"48.12"_s);
    const QStringList lines = salesToolLines(shop, {u"day"_s});
    // The number of sales starts at cell 24 and the amount at cell 36, in line with the heading of
    // the table.
    const auto tenderRow = [](const QString& name, int sales, const QString& amount) {
        return padTo(padTo(name, 24) + QString::number(sales), 36) + amount;
    };
    // The goods come to 4 x 12.35 = 49.40, and 1.23 and 0.05 off leave 48.12. The drawer should
    // hold 20.00 - 7.70 = 12.30. 微信 has two sales, 11.12 + 12.35 = 23.47. The lower table lists
    // only tenders that were used, so 支票 and 云闪付 have no row there.
    const QStringList expected{u"销售单数: 4"_s,
                               u"商品合计: 49.40元"_s,
                               u"优惠: -1.23元"_s,
                               u"抹零: -0.05元"_s,
                               u"应收合计: 48.12元"_s,
                               u"现金: 20.00元"_s,
                               u"支票: 0.00元"_s,
                               u"刷卡: 10.00元"_s,
                               u"找零: 7.70元"_s,
                               u"钱箱应有现金: 12.30元"_s,
                               rulerLine,
                               u"付款方式                笔数        金额"_s,
                               tenderRow(u"现金"_s, 1, u"20.00"_s),
                               tenderRow(u"刷卡"_s, 1, u"10.00"_s),
                               tenderRow(u"微信"_s, 2, u"23.47"_s),
                               tenderRow(u"支付宝"_s, 1, u"2.35"_s),
                               rulerLine};
    QCOMPARE(lines.mid(2, expected.size()), expected);
    QVERIFY2(lines.contains(u"业绩: 48.12元, 与销售记录相符"_s), qPrintable(lines.join(u'\n')));

    // The export gives each sale's amounts and tenders on its first line.
    const QStringList rows = exportedRows(shop, u"20260105"_s);
    // The first ten columns describe the article line, and those from index 10 on describe the
    // sale. 云闪付 is set up but was not used that day, so it gets no column.
    QCOMPARE(rows.first().section(u',', 10), u"合计,优惠,抹零,应收,现金,支票,刷卡,微信,支付宝,找零,退货号"_s);
    QStringList firstLines;
    // Column 4 is the line's number within its sale. Later lines leave all eleven sale columns
    // empty, which is ten commas in a row, so adding up a column counts each sale once.
    for (const QString& row : rows.mid(1)) {
        if (row.section(u',', 4, 4) == u"1"_s)
            firstLines << row.section(u',', 0, 0) + u':' + row.section(u',', 10);
        else
            QCOMPARE(row.section(u',', 10), QString(10, u','));
    }
    QCOMPARE(firstLines, (QStringList{u"1:12.35,1.23,0.00,11.12,0.00,0.00,0.00,11.12,0.00,0.00,"_s,
                                      u"2:12.35,0.00,0.05,12.30,20.00,0.00,0.00,0.00,0.00,7.70,"_s,
                                      u"3:12.35,0.00,0.00,12.35,0.00,0.00,10.00,0.00,2.35,0.00,"_s,
                                      u"4:12.35,0.00,0.00,12.35,0.00,0.00,0.00,12.35,0.00,0.00,"_s}));
}

// A sale of 12.35 paid 10.00 by 微信 and 5.00 in cash, and the return of its 面包 (4.00), which
// goes back to 微信: the day's three columns give 微信 its refund and cash none, the drawer keeps
// its cash, and the export's return line gives 微信 −4.00.
void PaymentsTest::aReturnToANamedTenderShowsInTheDayReportAndTheExport() {
    // The till makes the sale and is then ended. The return is booked through the store, so the
    // test covers the reports and not the return window.
    TestShop shop;
    openShop(shop, {threeTenders});
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        Main& main = program.main();
        ringUp(shop, main, oneOfEach);
        tender(main, {u"微信=10"_s, u"现金=5"_s});
        TerminalControls(main).Command1->click();
    }
    {
        Store store;
        store.open(shop.databasePath());
        // One quantity for each line of the sale, in its order: only the second line, 面包, comes
        // back. The plan sends the 4.00 to 微信, which took 10.00 of the payment, and none of it to
        // cash.
        ReturnRecord record = plannedReturn(*store.saleReturns(1), {0, 1, 0, 0});
        QCOMPARE(record.refunds(), (QList<TenderAmount>{{u"微信"_s, 4}}));
        // The plan gives the lines and the refund; the time, the day and the operator are filled
        // in here. The day has to be that of the sale for both to show in one report.
        record.time = shop.clock.time;
        record.dayKey = u"20260105"_s;
        record.operatorName = u"Default"_s;
        // Hands over what had been returned before, as read just now. No number may come back, so
        // the result is checked before it is used to settle the return.
        const std::optional<int> number = store.beginReturn(record, store.saleReturns(1)->soFar);
        QVERIFY(number);
        store.settleReturn(*number, u"recorded/9"_s, QString());
    }
    const QStringList lines = salesToolLines(shop, {u"day"_s});
    // With a return the report changes to three columns: sales, returns and the difference. The
    // goods give 12.35 - 4.00 = 8.35 and 微信 10.00 - 4.00 = 6.00. The drawer holds 5.00 - 2.65 =
    // 2.35, untouched by the refund. A return gives no change, so 找零 leaves the middle column
    // blank.
    const QStringList expected{u"销售单数: 1"_s,
                               u"退货单数: 1"_s,
                               QString(12, u' ') + u"销售        退货        净额"_s,
                               u"商品合计    12.35       4.00        8.35"_s,
                               u"现金        5.00        0.00        5.00"_s,
                               u"支票        0.00        0.00        0.00"_s,
                               u"刷卡        0.00        0.00        0.00"_s,
                               u"微信        10.00       4.00        6.00"_s,
                               u"找零        2.65"_s + QString(20, u' ') + u"2.65"_s,
                               u"钱箱应有现金: 2.35元"_s};
    QCOMPARE(lines.mid(2, expected.size()), expected);
    QVERIFY2(lines.contains(u"业绩: 8.35元, 与销售记录相符"_s), qPrintable(lines.join(u'\n')));

    const QStringList rows = exportedRows(shop, u"20260105"_s);
    QCOMPARE(rows.first().section(u',', 10), u"合计,优惠,抹零,应收,现金,支票,刷卡,微信,找零,退货号"_s);
    // The return is the last row, with a negative quantity and amount. It leaves 合计, 优惠, 抹零 and 找零
    // empty, shows -4.00 as the amount due and under 微信, and ends with its own number, 1, in 退货号.
    QCOMPARE(rows.last().section(u',', 4), u"2,12,面包,-1,4.00,-4.00,,,,-4.00,0.00,0.00,0.00,-4.00,,1"_s);
}

// Supplies main() with an application object for the windows. The moc file below is included
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(PaymentsTest)
#include "tst_payments.moc"
