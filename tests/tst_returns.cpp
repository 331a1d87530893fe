// Returns against the receipt with the shop extensions on: the return window (the sale found
// by its number, its lines with what is sold, returned and returnable, quantities from the
// keyboard and 全部, the refund split back by the sale's tenders), the refund receipt, and the
// journal and the takings after each, under the journal's printing rule.
#include "app/program.h"
#include "backup/backupfiles.h"
#include "core/money.h"
#include "support/backgroundrun.h"
#include "support/counterdriving.h"
#include "support/modalwindow.h"
#include "support/returndriving.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"
#include "terminal/recordedreturn.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

namespace {

// 可乐 2.50, 面包 4.00 and 牛奶 3.00, and the extensions switched on.
void openShop(TestShop& shop, bool extensions = true) {
    // Nearly all the expected amounts below rest on these prices. A scan "2*7" is two units of
    // article 7, so "2*7" and "12" make 2 × 2.50 + 4.00 = 9.00.
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(30, QStringLiteral("牛奶"), 3);
    // The switch and the open shift go in together. A caller that passes false gets a shop with
    // neither, which is how the test without the key starts. Call this before the Program is
    // started, as the tests do with each config line.
    if (extensions) {
        shop.addConfigLine(QStringLiteral("扩展功能=1"));
        shop.addOpenShift();
    }
}

// Sells as the cashier does; the messages of the sale are forgotten.
void sell(TestShop& shop, Main& main, const QStringList& scans, const QStringList& tenders) {
    // The dialogs are cleared so that a later comparison of the message texts sees what the return
    // said and nothing from the sale.
    scanAndSettle(main, scans, tenders);
    shop.dialogs.clear();
}

// Sells with the named tenders too: the scans, a discount when one is given, then each tender
// "名称=金额" typed into its box, and 结算.
void sellWithTenders(TestShop& shop, Main& main, const QStringList& scans, const QString& discount,
                     const QStringList& tenders) {
    const TerminalControls ui(main);
    for (const QString& scan : scans)
        enter(ui.Text1, scan);
    if (!discount.isEmpty()) {
        // The answer has to be queued before 优惠 is triggered, because the command asks for the
        // amount while the trigger is still running.
        shop.dialogs.textAnswers = {discount};
        command(main, "优惠")->trigger();
    }
    // Cash, cheque and card have fixed boxes on the terminal. Any other name is missing from this
    // hash, so value() gives a null pointer and the search below takes over.
    const QHash<QString, QLineEdit*> ownBoxes{
        {QStringLiteral("现金"), ui.Text2}, {QStringLiteral("支票"), ui.Text3}, {QStringLiteral("刷卡"), ui.Text4}};
    for (const QString& tender : tenders) {
        const QString name = tender.section(u'=', 0, 0);
        QLineEdit* box = ownBoxes.value(name);
        for (QLineEdit* named : main.findChildren<QLineEdit*>()) {
            // A named tender's box is known by its accessible name. The first match wins, a fixed
            // box is never replaced, and the scan box is left out.
            if (!box && named != ui.Text1 && named->accessibleName() == name)
                box = named;
        }
        // A failed check returns from this helper only, not from the test that called it. 结算 is
        // then never clicked, so a caller has to check for itself that the sale was settled.
        QVERIFY2(box, qPrintable(name));
        box->setText(tender.section(u'=', 1));
    }
    ui.Command1->click();
    shop.dialogs.clear();
}

// The action is looked up by name on each call, so the helper holds no pointer and also works on
// the second Program of a test that starts two.
QAction* returnCommand(Main& main) {
    return control<QAction>(main, "退货");
}

// Expected rows are compared by position, so the column order here is the order of the values in
// the tables, and the sorting by 退货号 keeps the rows in the order the returns were made.
QList<QVariantList> returnRecords(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 退货号, 原单号, 合计, 现金, 支票, 刷卡, 状态 FROM 退货单 ORDER BY 退货号"));
}

// 行号 counts the lines within one return, while 原行号 points at the line of the sale. Returning only
// the second line of a sale therefore gives 行号 1 with 原行号 2.
QList<QVariantList> returnLines(TestShop& shop) {
    return shop.rows(
        QStringLiteral("SELECT 退货号, 行号, 原行号, 商品编号, 数量, 单价, 金额 FROM 退货明细 ORDER BY 退货号, 行号"));
}

// The day is a key such as 20260105. 业绩 is read apart from the journal so that the tests can hold
// the two against each other.
double takingsOf(TestShop& shop, const QString& day) {
    return shop.value(QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = ?"), {day}).toDouble();
}

using Rows = QList<QVariantList>;

// The state of a return whose receipt was printed. The other two states met below are 打印中, which
// still holds its quantity, and 已作废, which gives it up again.
const QString settled = QStringLiteral("已结算");

} // namespace

// Each test builds its own TestShop, so sales and returns are numbered from 1 in every one. The
// shop is declared before the Program that works on its platform and folder, and so is destroyed
// after it. The faked clock, printer, dialogs and exit belong to the shop, which lets a test steer
// them beforehand and read them afterwards.
class ReturnsTest : public QObject {
    Q_OBJECT
private slots:
    void returnsAgainstTheReceipt_data();
    void returnsAgainstTheReceipt();
    void salesThatCannotBeReturned_data();
    void salesThatCannotBeReturned();
    void theWindowShowsTheSaleAndWhatIsLeftToReturn();
    void theRefundReceiptLineByLine();
    void aScaleLabelsLineComesBackWhole();
    void aDiscountedSaleRefundsNoMoreThanItWasDue();
    void theNamedTendersHaveBackWhatTheyPaid_data();
    void theNamedTendersHaveBackWhatTheyPaid();
    void aCashRefundOpensTheDrawer_data();
    void aCashRefundOpensTheDrawer();
    void aPrinterFailureVoidsTheReturn();
    void anotherTillsReturnMeanwhileIsShownBeforeConfirming();
    void aReturnLeftBeingPrintedIsDecidedAtStartUp_data();
    void aReturnLeftBeingPrintedIsDecidedAtStartUp();
    void theStatisticsShowTheNetTakings();
    void withoutTheKeyThereIsNoReturn();
    void aWrongReturnPeriodStopsStartUp_data();
    void aWrongReturnPeriodStopsStartUp();
    void anOlderDatabaseGetsTheReturnsAfterACopy_data();
    void anOlderDatabaseGetsTheReturnsAfterACopy();
    void aDatabaseWithHalfTheReturnsRunsWithoutThem();
};

void ReturnsTest::returnsAgainstTheReceipt_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("tenders");
    // The steps of each return in turn, in the window of sale 1.
    QTest::addColumn<QList<QStringList>>("returns");
    // 退货号, 原单号, 合计, 现金, 支票, 刷卡, 状态
    QTest::addColumn<Rows>("records");
    // 退货号, 行号, 原行号, 商品编号, 数量, 单价, 金额
    QTest::addColumn<Rows>("lines");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<double>("takings");
    // The basket of two lines comes to 9.00, so this cash pays it exactly and leaves no change.
    const QStringList cash9{QStringLiteral("9")};
    const QStringList twoLines{QStringLiteral("2*7"), QStringLiteral("12")};
    // The sale's second line becomes the return's first, hence 行号 1 with 原行号 2. Takings: 9.00 −
    // 4.00 = 5.00.
    QTest::newRow("one line of two comes back in cash")
        << twoLines << cash9 << QList<QStringList>{{QStringLiteral("2:1")}} << Rows{{1, 1, 4.0, 4.0, 0.0, 0.0, settled}}
        << Rows{{1, 1, 2, 12.0, 1.0, 4.0, 4.0}} << QStringList{QStringLiteral("退款4.00元: 现金4.00元")} << 5.0;
    // Two of three units go back at 2.50 each, so 5.00 is refunded and 7.50 − 5.00 = 2.50 stays in
    // the takings.
    QTest::newRow("part of a line") << QStringList{QStringLiteral("3*7")} << QStringList{QStringLiteral("7.5")}
                                    << QList<QStringList>{{QStringLiteral("1:2")}}
                                    << Rows{{1, 1, 5.0, 5.0, 0.0, 0.0, settled}} << Rows{{1, 1, 1, 7.0, 2.0, 2.5, 5.0}}
                                    << QStringList{QStringLiteral("退款5.00元: 现金5.00元")} << 2.5;
    // The customer handed over 20.00 for 9.00. The refund is the 9.00 of the lines; the 11.00 of
    // change given at the sale plays no part in it.
    QTest::newRow("全部 gives every line back")
        << twoLines << QStringList{QStringLiteral("20")} << QList<QStringList>{{QStringLiteral("全部")}}
        << Rows{{1, 1, 9.0, 9.0, 0.0, 0.0, settled}}
        << Rows{{1, 1, 1, 7.0, 2.0, 2.5, 5.0}, {1, 2, 2, 12.0, 1.0, 4.0, 4.0}}
        << QStringList{QStringLiteral("退款9.00元: 现金9.00元")} << 0.0;
    // Three openings but two records: 1 + 2 units use up the 3 that were sold, so the third
    // opening yields only the message that everything has been returned.
    QTest::newRow("a line twice in two returns, then nothing is left")
        << QStringList{QStringLiteral("3*7")} << QStringList{QStringLiteral("7.5")}
        << QList<QStringList>{{QStringLiteral("1:1")}, {QStringLiteral("1:2")}, {QStringLiteral("1:1")}}
        << Rows{{1, 1, 2.5, 2.5, 0.0, 0.0, settled}, {2, 1, 5.0, 5.0, 0.0, 0.0, settled}}
        << Rows{{1, 1, 1, 7.0, 1.0, 2.5, 2.5}, {2, 1, 1, 7.0, 2.0, 2.5, 5.0}}
        << QStringList{QStringLiteral("退款2.50元: 现金2.50元"), QStringLiteral("退款5.00元: 现金5.00元"),
                       QStringLiteral("销售单 1 的商品已全部退货!")}
        << 0.0;
    QTest::newRow("more than returnable is refused and nothing is returned")
        << twoLines << cash9 << QList<QStringList>{{QStringLiteral("1:3")}} << Rows{} << Rows{}
        << QStringList{QStringLiteral("退货数量必须是0到2的整数!")} << 9.0;
    // After 2 of 3 units have gone back the upper limit is 1, so the same step that passed the
    // first time is refused the second time.
    QTest::newRow("the second return finds what the first took")
        << QStringList{QStringLiteral("3*7")} << QStringList{QStringLiteral("7.5")}
        << QList<QStringList>{{QStringLiteral("1:2")}, {QStringLiteral("1:2")}}
        << Rows{{1, 1, 5.0, 5.0, 0.0, 0.0, settled}} << Rows{{1, 1, 1, 7.0, 2.0, 2.5, 5.0}}
        << QStringList{QStringLiteral("退款5.00元: 现金5.00元"), QStringLiteral("退货数量必须是0到1的整数!")} << 2.5;
    // Paid 4.00 in cash and 5.00 by card. Of the 9.00 to refund the card takes its full 5.00 and
    // cash gets the remaining 4.00.
    QTest::newRow("a card payment is refunded to the card first, the rest in cash")
        << twoLines << QStringList{QStringLiteral("4"), QString(), QStringLiteral("5")}
        << QList<QStringList>{{QStringLiteral("1:2"), QStringLiteral("2:1")}}
        << Rows{{1, 1, 9.0, 4.0, 0.0, 5.0, settled}}
        << Rows{{1, 1, 1, 7.0, 2.0, 2.5, 5.0}, {1, 2, 2, 12.0, 1.0, 4.0, 4.0}}
        << QStringList{QStringLiteral("退款9.00元: 现金4.00元, 刷卡5.00元")} << 0.0;
    // The first refund of 2.50 fits within the card's 5.00 and goes there whole. The card then has
    // 2.50 left to receive, so the second refund of 6.50 splits into 2.50 for the card and 4.00 in
    // cash.
    QTest::newRow("a later return gives the card only what it has not had back")
        << twoLines << QStringList{QStringLiteral("4"), QString(), QStringLiteral("5")}
        << QList<QStringList>{{QStringLiteral("1:1")}, {QStringLiteral("1:1"), QStringLiteral("2:1")}}
        << Rows{{1, 1, 2.5, 0.0, 0.0, 2.5, settled}, {2, 1, 6.5, 4.0, 0.0, 2.5, settled}}
        << Rows{{1, 1, 1, 7.0, 1.0, 2.5, 2.5}, {2, 1, 1, 7.0, 1.0, 2.5, 2.5}, {2, 2, 2, 12.0, 1.0, 4.0, 4.0}}
        << QStringList{QStringLiteral("退款2.50元: 刷卡2.50元"), QStringLiteral("退款6.50元: 现金4.00元, 刷卡2.50元")}
        << 0.0;
    // 4 × 3.00 = 12.00. The card takes back 4.00 and the cheque 3.00, their limits, and cash gets
    // the 5.00 that remain.
    QTest::newRow("cheque and card each up to what they paid")
        << QStringList{QStringLiteral("4*30")}
        << QStringList{QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("4")}
        << QList<QStringList>{{QStringLiteral("全部")}} << Rows{{1, 1, 12.0, 5.0, 3.0, 4.0, settled}}
        << Rows{{1, 1, 1, 30.0, 4.0, 3.0, 12.0}}
        << QStringList{QStringLiteral("退款12.00元: 现金5.00元, 支票3.00元, 刷卡4.00元")} << 0.0;
    // Steps apply in order: 全部 fills both lines, then 1:0 takes the first out again. A line at 0
    // is not written to 退货明细 at all.
    QTest::newRow("0 leaves a line") << twoLines << cash9
                                     << QList<QStringList>{{QStringLiteral("全部"), QStringLiteral("1:0")}}
                                     << Rows{{1, 1, 4.0, 4.0, 0.0, 0.0, settled}}
                                     << Rows{{1, 1, 2, 12.0, 1.0, 4.0, 4.0}}
                                     << QStringList{QStringLiteral("退款4.00元: 现金4.00元")} << 5.0;
}

// Each return's window, record, lines and message, and the day's takings lowered by every
// refund: the journal and 业绩 agree after each.
void ReturnsTest::returnsAgainstTheReceipt() {
    QFETCH(QStringList, scans);
    QFETCH(QStringList, tenders);
    QFETCH(QList<QStringList>, returns);
    QFETCH(Rows, records);
    QFETCH(Rows, lines);
    QFETCH(QStringList, messages);
    QFETCH(double, takings);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    sell(shop, main, scans, tenders);
    for (const QStringList& steps : returns) {
        // A fresh record for each opening, so that the check of seen.opened speaks for this window
        // and not for an earlier one.
        WindowSeen seen;
        // The driver has to be armed before the command is triggered: the window is modal, so the
        // trigger comes back only once the window has been answered and closed.
        answerReturnWindow(&seen, QStringLiteral("1"), steps);
        returnCommand(main)->trigger();
        QVERIFY(seen.opened);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // A refused return leaves 退货单 empty, and sum() over no rows is NULL; coalesce makes it 0.
        // Only settled returns count, since the takings must not move for one that is printing or
        // voided.
        const double refunded =
            shop.value(QStringLiteral("SELECT coalesce(sum(合计), 0) FROM 退货单 WHERE 状态 = '已结算'")).toDouble();
        const double sold = shop.value(QStringLiteral("SELECT sum(合计) FROM 销售单")).toDouble();
        // Checked after each return, so that an error in one cannot be hidden by the next.
        // QCOMPARE allows doubles a relative tolerance, which gives no slack at zero, but the
        // amounts here are whole or half yuan and so exact in binary.
        QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), sold - refunded);
    }
    QCOMPARE(returnRecords(shop), records);
    QCOMPARE(returnLines(shop), lines);
    // The dialogs are not cleared between the returns, so this list holds the messages of all the
    // openings in order.
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), takings);
    // One document is the sale's receipt, and each recorded return adds one refund receipt. A
    // refused return must print nothing.
    QCOMPARE(shop.printer.documents.size(), 1 + records.size());
    QVERIFY(shop.exit.statuses.isEmpty());
    // After the window closes the focus has to be on the scan box again, or the cashier's next
    // scan would land elsewhere.
    QCOMPARE(main.focusWidget(), TerminalControls(main).Text1);
}

// An empty message marks a row whose return must go through. The change is SQL run on the journal
// after the sale, and the days are added to the shop's clock.
void ReturnsTest::salesThatCannotBeReturned_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("configLine");
    QTest::addColumn<int>("daysLater");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown number") << QStringLiteral("5") << QString() << QString() << 0
                                       << QStringLiteral("没有这张销售单: 5");
    QTest::newRow("letters are no number")
        << QStringLiteral("abc") << QString() << QString() << 0 << QStringLiteral("单号不对: abc");
    // XS with the sale's number is accepted just like the bare number, so this row ends in a
    // normal return of sale 1.
    QTest::newRow("the receipt's barcode scanned finds its sale")
        << QStringLiteral("XS1") << QString() << QString() << 0 << QString();
    // TH with the return's number is what a refund receipt carries. It gets a message of its own,
    // and is not taken for sale 1 although the digits agree.
    QTest::newRow("a refund receipt's barcode is no sale")
        << QStringLiteral("TH1") << QString() << QString() << 0
        << QStringLiteral("这是退货单的条码, 请扫描销售小票或输入销售单号!");
    // Thirteen digits are more than an int can hold. The entry gets the same message as letters
    // do, not the one for a sale that does not exist.
    QTest::newRow("an article's number is no sale of the journal")
        << QStringLiteral("6901234567892") << QString() << QString() << 0 << QStringLiteral("单号不对: 6901234567892");
    QTest::newRow("a voided sale") << QStringLiteral("1") << QStringLiteral("UPDATE 销售单 SET 状态 = '已作废'")
                                   << QString() << 0 << QStringLiteral("销售单 1 已作废, 不能退货!");
    // A sale has to be settled first. While its state is 打印中 its money is not yet in the takings,
    // so there is nothing a refund could come off.
    QTest::newRow("a sale still being printed")
        << QStringLiteral("1") << QStringLiteral("UPDATE 销售单 SET 状态 = '打印中'") << QString() << 0
        << QStringLiteral("销售单 1 还没有结算, 不能退货!");
    // The message names the sale's own date and the limit, not the date of the attempt.
    QTest::newRow("8 days after with 退货期限=7")
        << QStringLiteral("1") << QString() << QStringLiteral("退货期限=7") << 8
        << QStringLiteral("销售单 1 是 2026年01月05日 的, 已超过退货期限 7 天, 不能退货!");
    // The limit is inclusive: day 7 still passes and day 8, in the row above, does not.
    QTest::newRow("7 days after with 退货期限=7 is still in time")
        << QStringLiteral("1") << QString() << QStringLiteral("退货期限=7") << 7 << QString();
    // 0 is a real limit that allows returns on the day of the sale only. It is not the same as
    // leaving the setting out, which the next row shows to mean no limit.
    QTest::newRow("the next day with 退货期限=0")
        << QStringLiteral("1") << QString() << QStringLiteral("退货期限=0") << 1
        << QStringLiteral("销售单 1 是 2026年01月05日 的, 已超过退货期限 0 天, 不能退货!");
    QTest::newRow("a year later without 退货期限 is in time")
        << QStringLiteral("1") << QString() << QString() << 365 << QString();
}

// A sale that cannot be returned says why; the window shows no line and records nothing.
void ReturnsTest::salesThatCannotBeReturned() {
    QFETCH(QString, number);
    QFETCH(QString, change);
    QFETCH(QString, configLine);
    QFETCH(int, daysLater);
    QFETCH(QString, message);
    TestShop shop;
    openShop(shop);
    // The setting has to be in the file before the Program starts.
    if (!configLine.isEmpty())
        shop.addConfigLine(configLine);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    sell(shop, main, {QStringLiteral("7")}, {QStringLiteral("5")});
    // The change comes after the sale because it alters the row that the sale wrote. Without a
    // WHERE it touches every sale, and here there is just one.
    if (!change.isEmpty())
        shop.exec(change);
    // Moved only after the sale, so that the sale stays dated 2026-01-05 and the return alone
    // comes later.
    shop.clock.time = shop.clock.time.addDays(daysLater);
    WindowSeen seen;
    // A refused sale shows no lines to put a quantity on, so no steps are given for it. A
    // permitted one is returned in full.
    answerReturnWindow(&seen, number, message.isEmpty() ? QStringList{QStringLiteral("全部")} : QStringList());
    returnCommand(main)->trigger();
    // Rows within the limit end here: one 可乐 at 2.50 comes back in cash although 5.00 was handed
    // over.
    if (message.isEmpty()) {
        QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("退款2.50元: 现金2.50元")});
        QCOMPARE(returnRecords(shop).size(), 1);
        return;
    }
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{message});
    // The refused number must leave the window empty with a refund of nothing, or the cashier
    // might confirm lines that belong to no valid sale.
    QCOMPARE(seen.rows, QList<QStringList>());
    QCOMPARE(seen.refund, QStringLiteral("退款: 0.00元"));
    QCOMPARE(returnRecords(shop), Rows());
    // 确定 without a sale only beeps.
    QCOMPARE(shop.dialogs.beeps, 1);
    // The one document is the receipt of the sale.
    QCOMPARE(shop.printer.documents.size(), 1);
}

// The window names the sale and its tenders, and for each line what was sold, what settled
// returns took, what is left; a return being printed on another till holds its quantity too.
// Closing the window records nothing.
void ReturnsTest::theWindowShowsTheSaleAndWhatIsLeftToReturn() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    // 3 × 2.50 + 4.00 + 3.00 = 14.50, paid with 11.00 in cash and 4.00 by card, which leaves 0.50
    // of change.
    sell(shop, main, {QStringLiteral("3*7"), QStringLiteral("12"), QStringLiteral("30")},
         {QStringLiteral("11"), QString(), QStringLiteral("4")});
    WindowSeen first;
    // This return is confirmed and settled. Its 2.50 goes to the card, which lowers what the card
    // can still receive in the second window.
    answerReturnWindow(&first, QStringLiteral("1"), {QStringLiteral("1:1")});
    returnCommand(main)->trigger();
    // Another till's return of 牛奶 is being printed.
    Store other;
    // A second Store on the same database plays the other till, so this Program learns of its
    // return only through the journal.
    other.open(shop.databasePath());
    const std::optional<SaleReturns> sale = other.saleReturns(1);
    QVERIFY(sale);
    ReturnRecord printing;
    printing.saleNumber = 1;
    printing.time = shop.clock.time;
    printing.dayKey = QStringLiteral("20260105");
    printing.operatorName = QStringLiteral("二号机");
    printing.total = 3;
    printing.cash = 3;
    printing.lines = {{3, 30, QStringLiteral("牛奶"), 1, 3, 3}};
    // beginReturn is handed the state of the returns that the quantities were chosen against. It
    // gives number 2, after the settled return 1, and as settleReturn is never called the record
    // stays at 打印中.
    QCOMPARE(other.beginReturn(printing, sale->soFar), std::optional<int>(2));

    WindowSeen seen;
    // The last argument closes the window without confirming. Two units make 5.00, of which the
    // card can take 4.00 − 2.50 = 1.50 and cash the other 3.50.
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("1:2")}, false);
    returnCommand(main)->trigger();
    QCOMPARE(seen.title, QStringLiteral("退货"));
    // The cheque was not used and so is left out of the line, rather than shown as 0.00.
    QCOMPARE(seen.sale, QStringLiteral("单号: 1   时间: 2026-01-05 09:05:03   操作员: Default\n"
                                       "合计: 14.50元   现金: 11.00元   刷卡: 4.00元   找零: 0.50元"));
    // The last five columns are sold, returned, returnable, the quantity to return now and its
    // amount. On the 牛奶 line the returned column says 0, as that return is not settled, yet
    // nothing is returnable because it holds the one unit.
    QCOMPARE(seen.rows, QList<QStringList>(
                            {{QStringLiteral("1"), QStringLiteral("可乐"), QStringLiteral("2.50"), QStringLiteral("3"),
                              QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("5.00")},
                             {QStringLiteral("2"), QStringLiteral("面包"), QStringLiteral("4.00"), QStringLiteral("1"),
                              QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0.00")},
                             {QStringLiteral("3"), QStringLiteral("牛奶"), QStringLiteral("3.00"), QStringLiteral("1"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.00")}}));
    // The card had 2.50 back from the first return and 0 from the one being printed (cash).
    QCOMPARE(seen.refund, QStringLiteral("退款: 5.00元   现金: 3.50元   刷卡: 1.50元"));
    // There is no third record, which shows that the closed window wrote nothing, and the other
    // till's return is untouched.
    QCOMPARE(returnRecords(shop),
             Rows({{1, 1, 2.5, 0.0, 0.0, 2.5, settled}, {2, 1, 3.0, 3.0, 0.0, 0.0, QStringLiteral("打印中")}}));
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("退款2.50元: 刷卡2.50元")});
}

void ReturnsTest::theRefundReceiptLineByLine() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    // 3 × 2.50 + 4.00 = 11.50, paid with 1.50 in cash and 10.00 by card. The refund of 9.00 stays
    // below the card's share, so the receipt has a line for the card and none for cash.
    sell(shop, main, {QStringLiteral("3*7"), QStringLiteral("12")},
         {QStringLiteral("1.5"), QString(), QStringLiteral("10")});
    // The clock moves to the next day between the sale and the return, so that the receipt's date
    // and the two days' takings can be told apart.
    shop.clock.time = QDateTime(QDate(2026, 1, 6), QTime(8, 4, 9));
    WindowSeen seen;
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("1:2"), QStringLiteral("2:1")});
    returnCommand(main)->trigger();
    const QString ruler(51, u'-');
    QCOMPARE(
        shop.printer.lastDocumentLines(),
        QStringList({QStringLiteral("退货单"), QStringLiteral("2026年01月06日"),
                     QStringLiteral("08:04:09 操作员: Default"), QStringLiteral("退货号: 1"),
                     QStringLiteral("原单号: 1"), ruler, QStringLiteral("名称       数量  单价        小计"),
                     QStringLiteral("可乐     2    2.50     5.00"), QStringLiteral("面包     1    4.00     4.00"),
                     ruler, QStringLiteral("退款: 9.00元"), QStringLiteral("刷卡: 9.00元"), ruler, QString(), ruler}));
    // Number and time in the job name tell one refund receipt from another in the print system.
    QCOMPARE(shop.printer.documents.last().jobName, QStringLiteral("Corvane 退货单 1 2026-01-06 08:04:09"));
    // The same TH code that the return window recognises and turns away when it is scanned as a
    // sale.
    QCOMPARE(shop.printer.documents.last().barcode, QStringLiteral("TH1"));
    // The refund comes off the takings of the return's day, not the sale's.
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), 11.5);
    // A day with a refund and no sale goes below zero. The sale's day keeps its 11.50.
    QCOMPARE(takingsOf(shop, QStringLiteral("20260106")), -9.0);
    // The journal keeps the reference of the print job with the return. It ends in 2 because the
    // refund receipt is the second document after the sale's own.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 时间, 日期, 操作员, 打印作业 FROM 退货单")),
             Rows({{QStringLiteral("2026-01-06 08:04:09"), QStringLiteral("20260106"), QStringLiteral("Default"),
                    QStringLiteral("recorded/2")}}));
}

// A line of a weight label comes back whole or not at all, with the amount its label gave; a
// price label's line is one unit, whole too. The window and the refund receipt show the weight.
void ReturnsTest::aScaleLabelsLineComesBackWhole() {
    TestShop shop;
    openShop(shop);
    shop.addArticle(123, QStringLiteral("苹果"), 12.5);
    // Each entry gives the leading digits, the length, the places of the article number, the
    // places of the value, what the value is, and the check digit. In 2200123012357 places 3 to 7
    // are 00123, article 123, and places 8 to 12 are 01235, so 1.235 kg. In 2100123012343 the same
    // places give 12.34 as the amount.
    shop.addConfigLine(QStringLiteral("电子秤条码=22,13,3-7,8-12,重量,校验;21,13,3-7,8-12,金额,校验"));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    // 1.235 kg of 苹果 at 12.50 is 15.44; the price label says 12.34.
    sell(shop, main, {QStringLiteral("7"), QStringLiteral("2200123012357"), QStringLiteral("2100123012343")},
         {QStringLiteral("40")});
    // 2.50 for 可乐, 15.44 by weight and 12.34 by price label make 30.28.
    QCOMPARE(shop.value(QStringLiteral("SELECT 合计 FROM 销售单")).toDouble(), 30.28);
    WindowSeen seen;
    // The first step tries 1 on the weighed line and is refused. The next gives the full 1.235,
    // the only quantity besides 0 that the line accepts, and the third takes the price label's
    // single unit.
    answerReturnWindow(&seen, QStringLiteral("1"),
                       {QStringLiteral("2:1"), QStringLiteral("2:1.235"), QStringLiteral("3:1")});
    returnCommand(main)->trigger();
    QCOMPARE(seen.rows.at(1),
             QStringList({QStringLiteral("2"), QStringLiteral("苹果"), QStringLiteral("12.50"),
                          QStringLiteral("1.235kg"), QStringLiteral("0.000kg"), QStringLiteral("1.235kg"),
                          QStringLiteral("1.235kg"), QStringLiteral("15.44")}));
    // mid(3) skips the line number, the name and the price. Quantities of the price label's line
    // are plain units without kg, as its label gave no weight.
    QCOMPARE(seen.rows.at(2).mid(3), QStringList({QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                                  QStringLiteral("1"), QStringLiteral("12.34")}));
    // The refused step does not end the window: the next ones still apply and the refund is 15.44
    // + 12.34 = 27.78.
    QCOMPARE(shop.dialogs.messageTexts(), QStringList({QStringLiteral("称重的商品只能整行退货, 退货数量是0或1.235!"),
                                                       QStringLiteral("退款27.78元: 现金27.78元")}));
    // On the price label's line quantity times price would be 12.50, but the amount is the label's
    // 12.34. Working the amount out again from the price would refund too much.
    QCOMPARE(returnLines(shop), Rows({{1, 1, 2, 123.0, 1.235, 12.5, 15.44}, {1, 2, 3, 123.0, 1.0, 12.5, 12.34}}));
    // 30.28 − 27.78 leaves the 2.50 of the 可乐 that was kept.
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), 2.5);
    const QStringList receipt = shop.printer.lastDocumentLines();
    // A weighed line takes two lines on the receipt, the name with the weight and below it price
    // and amount, while the price label's line fits on one. indexOf gives −1 when the text is
    // missing, so the check that follows catches that before the receipt is indexed.
    const qsizetype apple = receipt.indexOf(QStringLiteral("苹果     1.235kg"));
    QVERIFY2(apple > 0, qPrintable(receipt.join(u'\n')));
    QCOMPARE(receipt.at(apple + 1).simplified(), QStringLiteral("12.50 15.44"));
    QCOMPARE(receipt.at(apple + 2), QStringLiteral("苹果     1    12.50    12.34"));
    Store store;
    store.open(shop.databasePath());
    // Read back through a separate Store, so the weighings compared here come from the database.
    // The price label's line has an amount but no weight, which keeps it distinct from a weighed
    // one.
    const std::optional<ReturnRecord> record = store.returnRecord(1);
    QVERIFY(record);
    QCOMPARE(record->lines.at(0).weighing, std::optional<Weighing>(Weighing{1.235, 15.44}));
    QCOMPARE(record->lines.at(1).weighing, std::optional<Weighing>(Weighing{std::nullopt, 12.34}));
}

// Sold for 9.00 less a discount of 2.00: the lines give back at their printed prices until the
// refunds reach the 7.00 that was due, and no further.
void ReturnsTest::aDiscountedSaleRefundsNoMoreThanItWasDue() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // The scans are entered here and not by sell(), because the discount has to come between them
    // and the settlement. sell() is then called with no scans and only settles.
    for (const QString& scan : {QStringLiteral("2*7"), QStringLiteral("12")}) {
        ui.Text1->setText(scan);
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    shop.dialogs.textAnswers = {QStringLiteral("2")};
    control<QAction>(main, "优惠")->trigger();
    sell(shop, main, {}, {QStringLiteral("7")});
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), 7.0);
    // First 面包 gives back its full 4.00. The rest is worth 5.00 at printed prices, but 7.00 − 4.00
    // leaves just 3.00 to refund.
    for (const QString& step : {QStringLiteral("2:1"), QStringLiteral("全部")}) {
        WindowSeen seen;
        answerReturnWindow(&seen, QStringLiteral("1"), {step});
        returnCommand(main)->trigger();
    }
    QCOMPARE(returnRecords(shop), Rows({{1, 1, 4.0, 4.0, 0.0, 0.0, settled}, {2, 1, 3.0, 3.0, 0.0, 0.0, settled}}));
    // The two refunds add up to the 7.00 that was taken, so the day ends at zero and not at −2.00.
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), 0.0);
}

// 退货单 has columns for cash, cheque and card only. What went to a named tender is found in 退货付款, so
// in these records the total can be larger than the three amounts after it.
void ReturnsTest::theNamedTendersHaveBackWhatTheyPaid_data() {
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QStringList>("tenders");
    // The steps of each return in turn, in the window of sale 1.
    QTest::addColumn<QList<QStringList>>("returns");
    // What the last window showed under its list.
    QTest::addColumn<QString>("shown");
    // 退货号, 原单号, 合计, 现金, 支票, 刷卡, 状态
    QTest::addColumn<Rows>("records");
    // 退货号, 行号, 方式, 金额
    QTest::addColumn<Rows>("refunds");
    QTest::addColumn<QStringList>("messages");
    const QList<QStringList> all{{QStringLiteral("全部")}};
    const QString wechat = QStringLiteral("微信");
    const QString alipay = QStringLiteral("支付宝");
    QTest::newRow("a sale paid by 微信 gives it all back to 微信")
        << QString() << QStringList{QStringLiteral("微信=9")} << all << QStringLiteral("退款: 9.00元   微信: 9.00元")
        << Rows{{1, 1, 9.0, 0.0, 0.0, 0.0, settled}} << Rows{{1, 1, wechat, 9.0}}
        << QStringList{QStringLiteral("退款9.00元: 微信9.00元")};
    // 14.00 was handed over for 9.00, so 5.00 went back as change and cash really paid 5.00. The
    // refund gives 微信 its 4.00 and cash those 5.00.
    QTest::newRow("微信 has back what it paid, cash the rest and never the change")
        << QString() << QStringList{QStringLiteral("现金=10"), QStringLiteral("微信=4")} << all
        << QStringLiteral("退款: 9.00元   现金: 5.00元   微信: 4.00元") << Rows{{1, 1, 9.0, 5.0, 0.0, 0.0, settled}}
        << Rows{{1, 1, QStringLiteral("现金"), 5.0}, {1, 2, wechat, 4.0}}
        << QStringList{QStringLiteral("退款9.00元: 现金5.00元, 微信4.00元")};
    // The first 2.50 takes the card's whole 2.00 and 0.50 from 微信. The second return of 6.50 finds
    // nothing left for the card, 2.50 for 微信 and 4.00 for 支付宝, which leaves no cash part.
    QTest::newRow("card, then 微信, then 支付宝, each only what it has not had back, over two returns")
        << QString() << QStringList{QStringLiteral("刷卡=2"), QStringLiteral("微信=3"), QStringLiteral("支付宝=4")}
        << QList<QStringList>{{QStringLiteral("1:1")}, {QStringLiteral("1:1"), QStringLiteral("2:1")}}
        << QStringLiteral("退款: 6.50元   微信: 2.50元   支付宝: 4.00元")
        << Rows{{1, 1, 2.5, 0.0, 0.0, 2.0, settled}, {2, 1, 6.5, 0.0, 0.0, 0.0, settled}}
        << Rows{{1, 1, QStringLiteral("刷卡"), 2.0}, {1, 2, wechat, 0.5}, {2, 1, wechat, 2.5}, {2, 2, alipay, 4.0}}
        << QStringList{QStringLiteral("退款2.50元: 刷卡2.00元, 微信0.50元"),
                       QStringLiteral("退款6.50元: 微信2.50元, 支付宝4.00元")};
    // The discount lowers 9.00 to 7.00. After 4.00 for 面包 the second return is worth 5.00 at
    // printed prices and is held to the remaining 3.00.
    QTest::newRow("a discounted sale paid by 微信 gives it back no more than was due")
        << QStringLiteral("2") << QStringList{QStringLiteral("微信=7")}
        << QList<QStringList>{{QStringLiteral("2:1")}, {QStringLiteral("全部")}}
        << QStringLiteral("退款: 3.00元   微信: 3.00元")
        << Rows{{1, 1, 4.0, 0.0, 0.0, 0.0, settled}, {2, 1, 3.0, 0.0, 0.0, 0.0, settled}}
        << Rows{{1, 1, wechat, 4.0}, {2, 1, wechat, 3.0}}
        << QStringList{QStringLiteral("退款4.00元: 微信4.00元"), QStringLiteral("退款3.00元: 微信3.00元")};
    // Every tender gets exactly what it paid. The rows and texts run cash, cheque, card and then
    // the named tenders, although cash is worked out last as the remainder.
    QTest::newRow("all five tenders of a sale at once")
        << QString()
        << QStringList{QStringLiteral("现金=1"), QStringLiteral("支票=1"), QStringLiteral("刷卡=1"),
                       QStringLiteral("微信=1"), QStringLiteral("支付宝=5")}
        << all
        << QStringLiteral("退款: 9.00元   现金: 1.00元   支票: 1.00元   刷卡: 1.00元   微信: 1.00元   支付宝: 5.00元")
        << Rows{{1, 1, 9.0, 1.0, 1.0, 1.0, settled}}
        << Rows{{1, 1, QStringLiteral("现金"), 1.0},
                {1, 2, QStringLiteral("支票"), 1.0},
                {1, 3, QStringLiteral("刷卡"), 1.0},
                {1, 4, wechat, 1.0},
                {1, 5, alipay, 5.0}}
        << QStringList{QStringLiteral("退款9.00元: 现金1.00元, 支票1.00元, 刷卡1.00元, 微信1.00元, 支付宝5.00元")};
}

// 可乐 ×2 and 面包, 9.00, paid with named tenders: each return gives card, cheque and the named
// tenders back up to what they paid less what they had back, the rest in cash; the window, the
// message, 退货单, 退货付款 and the refund receipt agree, and 业绩 loses the refunds.
void ReturnsTest::theNamedTendersHaveBackWhatTheyPaid() {
    QFETCH(QString, discount);
    QFETCH(QStringList, tenders);
    QFETCH(QList<QStringList>, returns);
    QFETCH(QString, shown);
    QFETCH(Rows, records);
    QFETCH(Rows, refunds);
    QFETCH(QStringList, messages);
    TestShop shop;
    openShop(shop);
    // The named tenders exist because of this line. It must be in the file before the start, or
    // the sale below would find no box for them.
    shop.addConfigLine(QStringLiteral("付款方式=微信,支付宝"));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    sellWithTenders(shop, main, {QStringLiteral("2*7"), QStringLiteral("12")}, discount, tenders);
    // sellWithTenders can give up early without stopping the test, so the settled sale is checked
    // here before anything is built on it.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单 WHERE 状态 = '已结算'")).toInt(), 1);
    // What was due varies with the discount, 9.00 or 7.00, so it is read from the takings before
    // any refund lowers them.
    const double due = takingsOf(shop, QStringLiteral("20260105"));
    // Declared outside the loop because the checks after it look at what the last window showed.
    WindowSeen seen;
    for (const QStringList& steps : returns) {
        answerReturnWindow(&seen, QStringLiteral("1"), steps);
        returnCommand(main)->trigger();
        QVERIFY(seen.opened);
    }
    // The sale as the window shows it names its named tenders too.
    for (const QString& tender : tenders) {
        // Turns a tender such as "微信=4" into the text "微信: 4.00元" that the window uses. It is the
        // amount handed over, before any change.
        const QString paid = tender.section(u'=', 0, 0) + QStringLiteral(": ") +
                             moneyText(tender.section(u'=', 1).toDouble()) + QStringLiteral("元");
        QVERIFY2(seen.sale.contains(paid), qPrintable(seen.sale));
    }
    QCOMPARE(seen.refund, shown);
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    QCOMPARE(returnRecords(shop), records);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 退货号, 行号, 方式, 金额 FROM 退货付款 ORDER BY 退货号, 行号")), refunds);
    // The last refund receipt's money lines are the last return's rows of 退货付款.
    const int last = records.last().at(0).toInt();
    QStringList paidBack{QStringLiteral("退款: ") + moneyText(records.last().at(2).toDouble()) + QStringLiteral("元")};
    QList<TenderAmount> lastRefunds;
    // Rows of earlier returns are passed over. The others fill two lists at once: typed amounts to
    // compare with the journal, and texts to compare with the printed lines.
    for (const QVariantList& row : refunds) {
        if (row.at(0).toInt() != last)
            continue;
        lastRefunds.append({row.at(2).toString(), row.at(3).toDouble()});
        paidBack << row.at(2).toString() + QStringLiteral(": ") + moneyText(row.at(3).toDouble()) +
                        QStringLiteral("元");
    }
    const QStringList receipt = shop.printer.lastDocumentLines();
    const qsizetype refundLine = receipt.indexOf(paidBack.first());
    QVERIFY2(refundLine > 0, qPrintable(receipt.join(u'\n')));
    // One line more than the expected ones is taken and must be the ruler. A surplus money line
    // after them would otherwise go unseen.
    QCOMPARE(receipt.mid(refundLine, paidBack.size() + 1), paidBack + QStringList{QString(51, u'-')});
    double refunded = 0;
    for (const QVariantList& record : records)
        refunded += record.at(2).toDouble();
    // Compared as text with two decimals, so that a tiny rounding remainder in the doubles cannot
    // fail the test, above all where the result is zero.
    QCOMPARE(moneyText(takingsOf(shop, QStringLiteral("20260105"))), moneyText(due - refunded));
    // A reprint reads them back from the journal.
    Store store;
    store.open(shop.databasePath());
    // The order counts as well as the amounts, since both sides are lists.
    QCOMPARE(store.returnRecord(last)->refunds(), lastRefunds);
}

void ReturnsTest::aCashRefundOpensTheDrawer_data() {
    QTest::addColumn<QStringList>("tenders");
    QTest::addColumn<bool>("drawer");
    // 5.00 was handed over for 2.50, so the whole refund is cash and the drawer has to open for
    // it.
    QTest::newRow("a cash sale's refund opens it") << QStringList{QStringLiteral("5")} << true;
    // The card paid the exact 2.50 and takes all of it back, which leaves no cash to hand out.
    QTest::newRow("a card sale's refund leaves it shut")
        << QStringList{QString(), QString(), QStringLiteral("2.5")} << false;
}

void ReturnsTest::aCashRefundOpensTheDrawer() {
    QFETCH(QStringList, tenders);
    QFETCH(bool, drawer);
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    sell(shop, main, {QStringLiteral("7")}, tenders);
    WindowSeen seen;
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("全部")});
    returnCommand(main)->trigger();
    // With two documents the last one is certainly the refund receipt, and the drawer flag below
    // is not that of the sale.
    QCOMPARE(shop.printer.documents.size(), 2);
    QCOMPARE(shop.printer.documents.last().openCashDrawer, drawer);
}

// The refund receipt fails: the return is voided with the printer's message, nothing comes
// off the takings, and the failure ends the program as any printer failure does. The line
// can be returned again afterwards.
void ReturnsTest::aPrinterFailureVoidsTheReturn() {
    TestShop shop;
    openShop(shop);
    {
        // The block ends the first Program before the second one opens the same database, as when
        // the shop starts again after the failure.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        Main& main = program.main();
        sell(shop, main, {QStringLiteral("2*7")}, {QStringLiteral("5")});
        // Set only after the sale, whose own receipt has to print for there to be something to
        // return.
        shop.printer.failing = true;
        WindowSeen seen;
        answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("全部")});
        returnCommand(main)->trigger();
        QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("打印失败: 打印机出错")});
        QCOMPARE(shop.exit.statuses, QList<int>{1});
    }
    // The voided return stays in the journal with the printer's message as its remark; it is not
    // deleted.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态, 说明 FROM 退货单")),
             Rows({{QStringLiteral("已作废"), QStringLiteral("打印失败: 打印机出错")}}));
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), 5.0);
    shop.printer.failing = false;
    shop.dialogs.clear();
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    WindowSeen seen;
    // Both units can be asked for again, which shows that the voided return no longer holds them.
    // The refund then takes the 5.00 down to zero.
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("1:2")});
    returnCommand(program.main())->trigger();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("退款5.00元: 现金5.00元")});
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), 0.0);
}

// While the window is open another till returns one of the two units: confirming is refused
// before anything is written or printed, and the window opens again on the sale as it is now.
void ReturnsTest::anotherTillsReturnMeanwhileIsShownBeforeConfirming() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    sell(shop, main, {QStringLiteral("2*7")}, {QStringLiteral("5")});
    // Does in one go what a till does for a return: reads the sale's state, begins the return on
    // it and settles it. The state is fresh, so beginReturn accepts it and gives a number.
    const auto otherTillReturnsOne = [&] {
        Store other;
        other.open(shop.databasePath());
        ReturnRecord record;
        record.saleNumber = 1;
        record.time = shop.clock.time;
        record.dayKey = QStringLiteral("20260105");
        record.operatorName = QStringLiteral("二号机");
        record.total = 2.5;
        record.cash = 2.5;
        record.lines = {{1, 7, QStringLiteral("可乐"), 1, 2.5, 2.5}};
        const std::optional<int> number = other.beginReturn(record, other.saleReturns(1)->soFar);
        QVERIFY(number);
        other.settleReturn(*number, LinePrinter::sentReference, QString());
    };
    WindowSeen seen;
    // The last argument runs while the first window is open, before it is confirmed. The answer
    // for the second window is armed in there because that window opens within the same trigger.
    // It gets no number, as the sale is already on show, and is closed without confirming.
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("全部")}, true, [&] {
        otherTillReturnsOne();
        // The window that opens again.
        answerReturnWindow(&seen, QString(), {}, false);
    });
    returnCommand(main)->trigger();
    QCOMPARE(shop.dialogs.messageTexts(),
             QStringList{QStringLiteral("这张销售单刚刚在别处退过货, 请重新确认退货数量!")});
    QCOMPARE(seen.rows.size(), 1);
    // mid(3, 3) picks sold, returned and returnable. 2, 1 and 1 come from the second window, which
    // has overwritten what was seen in the first.
    QCOMPARE(seen.rows.first().mid(3, 3), QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    QCOMPARE(returnRecords(shop), Rows({{1, 1, 2.5, 2.5, 0.0, 0.0, settled}}));
    // Only the receipt of the sale was printed, so the refusal came before the printer was used.
    QCOMPARE(shop.printer.documents.size(), 1);
}

// An empty printer stands for one whose print system can be asked, while the tcp address is a
// network printer that keeps no record. The answers are the cashier's replies to the question, so
// an empty list also means that no question may appear.
void ReturnsTest::aReturnLeftBeingPrintedIsDecidedAtStartUp_data() {
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("fate");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<double>("takings");
    // Settling at the start takes the 3.00 off the day of the return: 5.00 − 3.00 = 2.00.
    QTest::newRow("its receipt reached the print system: settled into its day")
        << QString() << int(JobFate::Reached) << QList<bool>{} << settled
        << QStringLiteral("程序中断后结算: 小票已送到打印机") << 2.0;
    QTest::newRow("its receipt never reached it: dropped")
        << QString() << int(JobFate::Lost) << QList<bool>{} << QStringLiteral("已作废")
        << QStringLiteral("程序中断后作废: 小票没有送到打印机") << 5.0;
    // Nothing is decided, so the return keeps its state, has no remark and leaves the takings at
    // 5.00. It is neither settled nor voided on a guess.
    QTest::newRow("the print system cannot tell now: it waits")
        << QString() << int(JobFate::Unknown) << QList<bool>{} << QStringLiteral("打印中") << QString() << 5.0;
    // With no record to consult only the cashier can tell, and the answer yes settles the return
    // just as a job known to have arrived would.
    QTest::newRow("a network printer, the cashier saw it come out")
        << QStringLiteral("tcp://127.0.0.1:9100") << int(JobFate::NoRecord) << QList<bool>{true} << settled
        << QStringLiteral("程序中断后结算: 收银员确认小票已打印出来") << 2.0;
    QTest::newRow("a network printer, the cashier saw nothing")
        << QStringLiteral("tcp://127.0.0.1:9100") << int(JobFate::NoRecord) << QList<bool>{false}
        << QStringLiteral("已作废") << QStringLiteral("程序中断后作废: 收银员确认小票没有打印出来") << 5.0;
}

// A return written as being printed by a run that ended before it could settle it is decided
// at the next start-up as a sale is: by the print system, or by asking the cashier.
void ReturnsTest::aReturnLeftBeingPrintedIsDecidedAtStartUp() {
    QFETCH(QString, printer);
    QFETCH(int, fate);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, state);
    QFETCH(QString, remark);
    QFETCH(double, takings);
    TestShop shop;
    openShop(shop);
    {
        // The first run makes the sale and is closed properly, so the return is the only thing
        // left undecided at the next start.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        sell(shop, program.main(), {QStringLiteral("2*7")}, {QStringLiteral("5")});
        program.main().close();
    }
    {
        // The return is written straight through a Store and never settled, which leaves the
        // journal as an interrupted run would. The block closes this Store before the Program
        // starts.
        Store store;
        store.open(shop.databasePath());
        ReturnRecord record;
        record.saleNumber = 1;
        record.time = QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0));
        record.dayKey = QStringLiteral("20260105");
        record.operatorName = QStringLiteral("Default");
        // The takings come down by this total, and the question shows it as the refund. The
        // amounts of the lines are not added up again at the start.
        record.total = 3;
        record.cash = 3;
        record.lines = {{1, 7, QStringLiteral("可乐"), 1, 2.5, 2.5}};
        // For the network printer the reference itself says that there will be no record and
        // carries the address, which the question later names.
        record.jobReference = printer.isEmpty() ? QString() : LinePrinter::noRecordReference(printer);
        QCOMPARE(store.beginReturn(record, store.saleReturns(1)->soFar), std::optional<int>(1));
    }
    // The fate travels through the test table as an int and is turned back here. It has to be set
    // before start(), where the decision falls.
    shop.printer.fateAnswer = JobFate(fate);
    shop.dialogs.yesNoAnswers = answers;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // A waiting return has NULL as its remark, which coalesce turns into the empty text of the
    // table.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 状态, coalesce(说明, '') FROM 退货单")), Rows({{state, remark}}));
    QCOMPARE(takingsOf(shop, QStringLiteral("20260105")), takings);
    // The print system's answer was enough, or the return has to wait; in both cases the cashier
    // must not be troubled.
    if (answers.isEmpty()) {
        QVERIFY(shop.dialogs.shown.isEmpty());
        return;
    }
    // Exactly one question. It has to name the return, its sale, the time, the amount and the
    // printer, as the cashier decides from this text alone.
    QCOMPARE(shop.dialogs.shown.size(), 1);
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("询问"));
    QCOMPARE(shop.dialogs.shown.first().text,
             QStringLiteral("上次程序中断时, 这张退货单的小票正在打印:\n退货号: 1\n原单号: 1\n时间: 2026年01月05日 "
                            "10:00:00\n退款: 3.00元\n打印机: tcp://127.0.0.1:9100\n\n小票打印出来了吗?"));
}

void ReturnsTest::theStatisticsShowTheNetTakings() {
    TestShop shop;
    openShop(shop);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    // 9.00 sold less the 4.00 for 面包 leaves 5.00. The shop has no other day of trade, so the year,
    // month, day and overall figures are all the same.
    sell(shop, main, {QStringLiteral("2*7"), QStringLiteral("12")}, {QStringLiteral("9")});
    WindowSeen seen;
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("2:1")});
    returnCommand(main)->trigger();
    // Drops the message of the refund, so that only the statistics are left to compare.
    shop.dialogs.clear();
    control<QAction>(main, "显示")->trigger();
    QCOMPARE(
        shop.dialogs.messageTexts(),
        QStringList{QStringLiteral("年销售额: 5.00元\r\n月销售额: 5.00元\r\n日销售额: 5.00元\r\n总销售额: 5.00元")});
    // The printed statistics are checked apart from the shown ones, so that a refund missing from
    // one of the two would be noticed.
    control<QAction>(main, "打印")->trigger();
    const QStringList printed = shop.printer.lastDocumentLines();
    for (const QString& line : {QStringLiteral("年销售额: 5.00元"), QStringLiteral("月销售额: 5.00元"),
                                QStringLiteral("日销售额: 5.00元"), QStringLiteral("总销售额: 5.00元")})
        QVERIFY2(printed.contains(line), qPrintable(printed.join(u'\n')));
}

// Without 扩展功能=1 there is no 退货 entry and F6 does nothing, whatever 退货期限 says.
void ReturnsTest::withoutTheKeyThereIsNoReturn() {
    TestShop shop;
    openShop(shop, false);
    // This value would stop the start if the extensions were on. Here it must be ignored, because
    // the key that gives it a meaning is absent.
    shop.addConfigLine(QStringLiteral("退货期限=七天"));
    // The bytes are taken after the last config line was added and before the start, so any later
    // difference would be the program's doing.
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    QVERIFY(main.findChildren<QAction*>(QStringLiteral("退货")).isEmpty());
    // A shortcut key works only in an active window. Without this wait F6 could do nothing for the
    // wrong reason and the test would still pass.
    QVERIFY(QTest::qWaitForWindowActive(&main));
    const TerminalControls ui(main);
    QTest::keyClick(ui.Text1, Qt::Key_F6);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// Only a whole number of days from 0 upwards is accepted. A value is never read in part, so "7天"
// is refused and not taken as 7.
void ReturnsTest::aWrongReturnPeriodStopsStartUp_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("a word") << QStringLiteral("七天");
    QTest::newRow("a negative number") << QStringLiteral("-1");
    QTest::newRow("a fraction") << QStringLiteral("1.5");
    QTest::newRow("days with their unit") << QStringLiteral("7天");
}

void ReturnsTest::aWrongReturnPeriodStopsStartUp() {
    QFETCH(QString, value);
    TestShop shop;
    openShop(shop);
    shop.addConfigLine(QStringLiteral("退货期限=") + value);
    const QByteArray config = fileBytes(shop.iniPath());
    Program program(shop.platform, shop.folder());
    // start() itself reports the failure. The message then has to quote the line as it stands in
    // the file, so that it can be found and corrected.
    QVERIFY(!program.start());
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{QStringLiteral("Config.ini 设置有误: 退货期限=") + value +
                                                      QStringLiteral(" (可用: 天数, 例如 7; 不填为不限)")});
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    // The file is left as it was: the wrong value is neither removed nor replaced by a default.
    QCOMPARE(fileBytes(shop.iniPath()), config);
}

// The returns' tables are added to a database from before them, after a verified copy of the
// file; the entry F6 opens the window there at once.
void ReturnsTest::anOlderDatabaseGetsTheReturnsAfterACopy_data() {
    // The first row lacks all three tables and the second only the youngest, so the start has to
    // add just what is missing in each case.
    QTest::addColumn<QStringList>("dropped");
    QTest::newRow("a database from before the returns")
        << QStringList{QStringLiteral("退货付款"), QStringLiteral("退货明细"), QStringLiteral("退货单")};
    QTest::newRow("a database with returns from before 退货付款") << QStringList{QStringLiteral("退货付款")};
}

void ReturnsTest::anOlderDatabaseGetsTheReturnsAfterACopy() {
    QFETCH(QStringList, dropped);
    TestShop shop;
    openShop(shop);
    // The test shop's database has every table from the beginning, so an older one is made by
    // dropping some before the Program opens it.
    for (const QString& table : dropped)
        shop.exec(QStringLiteral("DROP TABLE ") + table);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QVERIFY(shop.dialogs.shown.isEmpty());
    // The query itself shows that 退货单 is there again, and its empty result that no return was made
    // up.
    QCOMPARE(returnRecords(shop), Rows());
    // On a server there is no database file to copy, so the copies are looked for only when the
    // shop works on a file.
    if (!shop.onServer()) {
        // The start-up's check lays a snapshot of the file beside the copies while it runs.
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
        const QStringList copies = QDir(backupFolderOf(shop.databasePath())).entryList(QDir::Files);
        // Counted once the background run has ended, since its snapshot would be counted as a
        // second file before that.
        QVERIFY2(copies.size() == 1, qPrintable(copies.join(u' ')));
    }
    Main& main = program.main();
    sell(shop, main, {QStringLiteral("7")}, {QStringLiteral("5")});
    QVERIFY(QTest::qWaitForWindowActive(&main));
    WindowSeen seen;
    answerReturnWindow(&seen, QStringLiteral("1"), {QStringLiteral("全部")});
    // Goes by the key and not by the action, which covers the shortcut as well as the newly added
    // tables.
    QTest::keyClick(TerminalControls(main).Text1, Qt::Key_F6);
    QVERIFY(seen.opened);
    QCOMPARE(returnRecords(shop), Rows({{1, 1, 2.5, 2.5, 0.0, 0.0, settled}}));
    // A plain cash refund is written to 退货付款 too, not only those with named tenders, so the table
    // added at the start is already in use here.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 退货号, 行号, 方式, 金额 FROM 退货付款")),
             Rows({{1, 1, QStringLiteral("现金"), 2.5}}));
}

void ReturnsTest::aDatabaseWithHalfTheReturnsRunsWithoutThem() {
    TestShop shop;
    openShop(shop);
    // One of the three tables is missing while the others are there. Unlike the two older states
    // above, this one is not completed at the start.
    shop.exec(QStringLiteral("DROP TABLE 退货明细"));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The start succeeds and says once that returns are off; selling does not depend on them.
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{returnsOffMessage()});
    shop.dialogs.clear();
    // The command is still there but repeats the message instead of opening the window, and the
    // program keeps running.
    returnCommand(program.main())->trigger();
    QCOMPARE(shop.dialogs.messageTexts(), QStringList{returnsOffMessage()});
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(shop.exit.statuses.isEmpty());
}

// The windows under test are widgets, which need the QApplication that this main creates before it
// runs the slots.
QTEST_MAIN(ReturnsTest)
#include "tst_returns.moc"
