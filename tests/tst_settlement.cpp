/*
 * Drives the till window through whole sales with Qt Test: articles are scanned, amounts typed
 * into the tender boxes, a button clicked, and then the screen, the printed receipt, the recorded
 * dialogs and the database rows are compared. Each test builds its own TestShop and starts a
 * Program on it through startSale, so no rows or messages carry over from one data row to the
 * next. The shop is declared before the Sale, so it outlives the program that works on its
 * platform and folder. Expected dates such as 20260105 follow the shop's clock, not the real day.
 */
#include "app/program.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Owns the running program together with a borrowed pointer to its window. The window pointer
// stays valid when a Sale is returned or moved, because the Program itself stays where it is on
// the heap; it must not be used after the program is destroyed.
struct Sale {
    std::unique_ptr<Program> program;
    Main* main = nullptr;
};

// Starts the window and scans the articles, as the cashier would.
Sale startSale(TestShop& shop, const QStringList& scans) {
    Sale sale{std::make_unique<Program>(shop.platform, shop.folder())};
    // When the start fails, main stays null. Callers check it with QVERIFY, which leaves the test
    // function before the window is dereferenced.
    if (!sale.program->start())
        return sale;
    sale.main = &sale.program->main();
    const TerminalControls ui(*sale.main);
    for (const QString& scan : scans) {
        // setText replaces whatever the box held, so scans never run together; the Enter key is
        // what hands the number to the window.
        ui.Text1->setText(scan);
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    return sale;
}

// Fills the three tender boxes without settling; the caller clicks the button. An empty string
// leaves a box blank, which is a different input from a typed "0".
void tender(Main& main, const QString& cash, const QString& cheque, const QString& card) {
    const TerminalControls ui(main);
    ui.Text2->setText(cash);
    ui.Text3->setText(cheque);
    ui.Text4->setText(card);
}

// Rows come in the order they were inserted, so a test can expect the newest day last.
QList<QVariantList> takingsRows(TestShop& shop) {
    return shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩 ORDER BY rowid"));
}

// Counts lines, not pieces, and only those of the operator the tests sell as. Lines added for
// 'Other' stay out of the count and are checked separately.
int pendingCount(TestShop& shop) {
    return shop.value(QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = 'Default'")).toInt();
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name and is not run as a test itself.
class SettlementTest : public QObject {
    Q_OBJECT
private slots:
    void settles_data();
    void settles();
    void silentStops_data();
    void silentStops();
    void dailyRowIsCreatedThenAddedTo();
    void priceRaisedSinceTheListStopsAndShowsTheNewTotal();
    void cancel_data();
    void cancel();
    void nextScanReplacesTheBoxAfterSettleAndCancel_data();
    void nextScanReplacesTheBoxAfterSettleAndCancel();
    void tenderThatCannotBeMoneyIsRefused_data();
    void tenderThatCannotBeMoneyIsRefused();
    void failures_data();
    void failures();
};

// The boxes are listed as cash, cheque, card. The tender lines are the block expected on the
// receipt from the total to the change, where a box that counts as 0 gets no line. The takings are
// the goods total and not the money handed over: 10 paid for 6.50 records 6.5.
void SettlementTest::settles_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("tenderLines");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<double>("takings");
    // Five scans at 2.50 make 12.50, and 10 + 2.5 covers it exactly, so the change is 0.00.
    QTest::newRow("12.50 paid 10 cash and 2.5 card settles without a message")
        << QStringList(5, QStringLiteral("7")) << QStringList{QStringLiteral("10"), QString(), QStringLiteral("2.5")}
        << QStringList{QStringLiteral("合计: 12.50元"), QStringLiteral("现金: 10.00元"), QStringLiteral("刷卡: 2.50元"),
                       QStringLiteral("找零: 0.00元")}
        << QStringList() << 12.5;
    // 2.50 + 4.00 = 6.50, and 10.00 - 6.50 leaves the 3.50 that appears both on the receipt and in
    // the message.
    QTest::newRow("two articles, cash over the total, tell the change")
        << QStringList{QStringLiteral("7"), QStringLiteral("12")}
        << QStringList{QStringLiteral("10"), QString(), QString()}
        << QStringList{QStringLiteral("合计: 6.50元"), QStringLiteral("现金: 10.00元"), QStringLiteral("找零: 3.50元")}
        << QStringList{QStringLiteral("请找零3.50元!")} << 6.5;
    QTest::newRow("cash 100 for 65.5 tells the change")
        << QStringList{QStringLiteral("65")} << QStringList{QStringLiteral("100"), QString(), QString()}
        << QStringList{QStringLiteral("合计: 65.50元"), QStringLiteral("现金: 100.00元"),
                       QStringLiteral("找零: 34.50元")}
        << QStringList{QStringLiteral("请找零34.50元!")} << 65.5;
    QTest::newRow("exact tender prints change 0.00 and tells nothing")
        << QStringList{QStringLiteral("12")} << QStringList{QString(), QStringLiteral("4"), QString()}
        << QStringList{QStringLiteral("合计: 4.00元"), QStringLiteral("支票: 4.00元"), QStringLiteral("找零: 0.00元")}
        << QStringList() << 4.0;
    // The boxes count as 12.50 + 0 + 0, and 12.50 - 4.00 = 8.50. If -5 were taken as a number, the
    // change would be 3.50 instead.
    QTest::newRow("a negative or non-numeric box counts as 0, 12.5.3 as 12.5")
        << QStringList{QStringLiteral("12")}
        << QStringList{QStringLiteral("12.5.3"), QStringLiteral("-5"), QStringLiteral("abc")}
        << QStringList{QStringLiteral("合计: 4.00元"), QStringLiteral("现金: 12.50元"), QStringLiteral("找零: 8.50元")}
        << QStringList{QStringLiteral("请找零8.50元!")} << 4.0;
    // 1.15 has no exact binary form, so three of them added up can differ from 3.45 by a tiny
    // fraction. The decision to show a message must therefore rest on the rounded change, or the
    // cashier would be told to give back 0.00.
    QTest::newRow("a change that rounds to 0.00 tells nothing")
        << QStringList{QStringLiteral("115"), QStringLiteral("115"), QStringLiteral("115")}
        << QStringList{QStringLiteral("3.45"), QString(), QString()}
        << QStringList{QStringLiteral("合计: 3.45元"), QStringLiteral("现金: 3.45元"), QStringLiteral("找零: 0.00元")}
        << QStringList() << 3.45;
}

void SettlementTest::settles() {
    QFETCH(QStringList, scans);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, tenderLines);
    QFETCH(QStringList, messages);
    QFETCH(double, takings);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    shop.addArticle(65, QStringLiteral("米"), 65.5);
    shop.addArticle(115, QStringLiteral("盐"), 1.15);
    Sale sale = startSale(shop, scans);
    QVERIFY(sale.main);
    Main& main = *sale.main;
    const TerminalControls ui(main);
    tender(main, boxes.at(0), boxes.at(1), boxes.at(2));
    // The change message is shown last: the window is already reset while it is open.
    QStringList seenWhileShown;
    // The hook runs while a box is open and reads the window and the database at that moment. The
    // widgets are captured by reference, so it must not be called after this function ends.
    shop.dialogs.whileShown = [&] {
        seenWhileShown << ui.TotMoney->text() << ui.Text2->text() << QString::number(ui.bg->topLevelItemCount())
                       << QString::number(pendingCount(shop));
    };

    QTest::mouseClick(ui.Command1, Qt::LeftButton);

    QCOMPARE(shop.printer.documents.size(), 1);
    const QStringList receipt = shop.printer.lastDocumentLines();
    const qsizetype totalLine = receipt.indexOf(tenderLines.first());
    // An index of -1 means the total line is missing, and 0 would mean the receipt starts with it,
    // with no goods above; both fail, and the whole receipt is then printed for diagnosis.
    QVERIFY2(totalLine > 0, qPrintable(receipt.join(u'\n')));
    // The lines are compared as one unbroken block, so a stray line for an unused tender would
    // fail here. The dashed line right after it shows that nothing follows the change.
    QCOMPARE(receipt.mid(totalLine, tenderLines.size()), tenderLines);
    QCOMPARE(receipt.at(totalLine + tenderLines.size()), QString(51, u'-'));
    QCOMPARE(shop.dialogs.messageTexts(), messages);
    for (const RecordingDialogs::Shown& box : shop.dialogs.shown) {
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.icon, Dialogs::Icon::Information);
    }
    // Without a message the hook has nothing to record, so the list is compared only when one is
    // expected. Its four entries are the total, the cash box, the list rows and the pending lines.
    if (!messages.isEmpty())
        QCOMPARE(seenWhileShown,
                 QStringList({QStringLiteral("0.00"), QString(), QStringLiteral("0"), QStringLiteral("0")}));
    QCOMPARE(takingsRows(shop), QList<QVariantList>({{QStringLiteral("20260105"), takings}}));
    QCOMPARE(pendingCount(shop), 0);
    QCOMPARE(ui.bg->topLevelItemCount(), 0);
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("0.00"));
    QCOMPARE(ui.Text2->text(), QString());
    QCOMPARE(ui.Text3->text(), QString());
    QCOMPARE(ui.Text4->text(), QString());
    // Focus may move only once events are processed, so this check retries instead of reading it
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), ui.Text1);
    QVERIFY(shop.exit.statuses.isEmpty());
}

// Five scans at 2.50 make 12.50, so 12.49 is one cent short. In the other two rows the tender does
// cover a total of 0, so an empty sale has to be stopped by a check of its own and not by
// comparing amounts.
void SettlementTest::silentStops_data() {
    QTest::addColumn<QStringList>("scans");
    QTest::addColumn<QString>("cash");
    QTest::newRow("cash 12.49 for a total of 12.50 does nothing")
        << QStringList{QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"),
                       QStringLiteral("7")}
        << QStringLiteral("12.49");
    QTest::newRow("nothing pending does nothing, even with cash") << QStringList() << QStringLiteral("50");
    QTest::newRow("nothing pending and nothing tendered does nothing") << QStringList() << QString();
}

void SettlementTest::silentStops() {
    QFETCH(QStringList, scans);
    QFETCH(QString, cash);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    // This line belongs to another operator. If settling picked it up, the rows without scans
    // would have something to sell.
    shop.addPendingLine(7, QStringLiteral("Other"), 4);
    Sale sale = startSale(shop, scans);
    QVERIFY(sale.main);
    Main& main = *sale.main;
    const TerminalControls ui(main);
    tender(main, cash, QStringLiteral("0"), QString());
    // The focus is parked in the cheque box and the button is triggered with click(), which does
    // not move focus as a mouse press can. The last check then shows whether settling itself moved
    // it.
    ui.Text3->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), ui.Text3);
    const QString totalBefore = ui.TotMoney->text();
    const int rowsBefore = ui.bg->topLevelItemCount();
    const auto pendingBefore = shop.rows(QStringLiteral("SELECT * FROM 临时 ORDER BY rowid"));
    // Drops what start-up and scanning recorded, so that the checks below cover the click alone.
    shop.dialogs.clear();

    ui.Command1->click();

    QVERIFY(shop.printer.documents.isEmpty());
    QVERIFY(shop.dialogs.shown.isEmpty());
    QCOMPARE(shop.dialogs.beeps, 0);
    QVERIFY(takingsRows(shop).isEmpty());
    // Whole rows are compared, not just their number, so a changed quantity or price would be
    // noticed, as would any change to the other operator's line.
    QCOMPARE(shop.rows(QStringLiteral("SELECT * FROM 临时 ORDER BY rowid")), pendingBefore);
    QCOMPARE(ui.TotMoney->text(), totalBefore);
    QCOMPARE(ui.bg->topLevelItemCount(), rowsBefore);
    QCOMPARE(ui.Text2->text(), cash);
    QCOMPARE(ui.Text3->text(), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), ui.Text3);
}

void SettlementTest::dailyRowIsCreatedThenAddedTo() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    // A row for the day before must stay at 100.0 throughout, which shows that takings are added
    // by date and not to whichever row is there.
    shop.addTakings(QStringLiteral("20260104"), 100);
    Sale sale = startSale(shop, {QStringLiteral("7")});
    QVERIFY(sale.main);
    Main& main = *sale.main;
    const TerminalControls ui(main);
    ui.Text2->setText(QStringLiteral("2.5"));
    ui.Command1->click();
    QCOMPARE(takingsRows(shop),
             QList<QVariantList>({{QStringLiteral("20260104"), 100.0}, {QStringLiteral("20260105"), 2.5}}));
    // Two of article 12 make 8.00, so the row for the day grows from 2.5 to 10.5 and no second row
    // for that date appears.
    for (const char* scan : {"12", "12"}) {
        ui.Text1->setText(QString::fromLatin1(scan));
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    ui.Text2->setText(QStringLiteral("8"));
    ui.Command1->click();
    QCOMPARE(takingsRows(shop),
             QList<QVariantList>({{QStringLiteral("20260104"), 100.0}, {QStringLiteral("20260105"), 10.5}}));
    // The clock passes midnight while the program keeps running. The next sale must open a row for
    // 20260106, so the date has to be read at each settlement and not kept from start-up.
    shop.clock.time = QDateTime(QDate(2026, 1, 6), QTime(0, 0, 1));
    ui.Text1->setText(QStringLiteral("7"));
    QTest::keyClick(ui.Text1, Qt::Key_Return);
    ui.Text2->setText(QStringLiteral("2.5"));
    ui.Command1->click();
    QCOMPARE(takingsRows(shop).last(), QVariantList({QStringLiteral("20260106"), 2.5}));
    QCOMPARE(shop.printer.documents.size(), 3);
    // Each of the three sales was paid exactly, so no change message is expected.
    QVERIFY(shop.dialogs.shown.isEmpty());
}

// The tender is checked against the pending total as the database holds it now, never a
// stale one on the screen: a short tender stops in silence, with the new total shown.
void SettlementTest::priceRaisedSinceTheListStopsAndShowsTheNewTotal() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    Sale sale = startSale(shop, {QStringLiteral("7")});
    QVERIFY(sale.main);
    auto* total = sale.main->findChild<QLabel*>(QStringLiteral("TotMoney"));
    auto* cash = sale.main->findChild<QLineEdit*>(QStringLiteral("Text2"));
    auto* settle = sale.main->findChild<QPushButton*>(QStringLiteral("Command1"));
    QCOMPARE(total->text(), QStringLiteral("2.50"));
    // The price changes directly in the database, behind the window's back: the screen still says
    // 2.50, which the typed 2.5 would cover, but the sale now costs 3.00.
    shop.exec(QStringLiteral("UPDATE 商品 SET 单价 = 3 WHERE 商品编号 = 7"));
    cash->setText(QStringLiteral("2.5"));
    settle->click();
    QVERIFY(shop.printer.documents.isEmpty());
    QVERIFY(takingsRows(shop).isEmpty());
    // The stopped sale keeps its line and the typed cash, so the cashier only has to correct the
    // amount and settle again, as the second half does.
    QCOMPARE(pendingCount(shop), 1);
    QCOMPARE(total->text(), QStringLiteral("3.00"));
    QCOMPARE(cash->text(), QStringLiteral("2.5"));
    QVERIFY(shop.dialogs.shown.isEmpty());

    cash->setText(QStringLiteral("3"));
    settle->click();
    QVERIFY(shop.printer.lastDocumentLines().contains(QStringLiteral("找零: 0.00元")));
    QCOMPARE(takingsRows(shop), QList<QVariantList>({{QStringLiteral("20260105"), 3.0}}));
}

void SettlementTest::cancel_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes empties the pending sale and keeps the tender boxes") << true;
    QTest::newRow("No leaves the pending sale as it was") << false;
}

void SettlementTest::cancel() {
    QFETCH(bool, yes);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    Sale sale = startSale(shop, {QStringLiteral("7"), QStringLiteral("7")});
    QVERIFY(sale.main);
    Main& main = *sale.main;
    const TerminalControls ui(main);
    // Added after the window has started, so that a cancel which emptied the whole table would be
    // caught by the count for 'Other' below.
    shop.addPendingLine(7, QStringLiteral("Other"), 1);
    ui.Text2->setText(QStringLiteral("10"));
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    shop.dialogs.yesNoAnswers = {yes};

    QTest::mouseClick(ui.Command2, Qt::LeftButton);

    QCOMPARE(shop.dialogs.shown.size(), 1);
    QCOMPARE(shop.dialogs.shown.first().kind, RecordingDialogs::Shown::Kind::Question);
    QCOMPARE(shop.dialogs.shown.first().text, QStringLiteral("确定要取消吗?"));
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("询问"));
    // Two scans of the same article share one pending line, so answering No leaves 1 line worth
    // 5.00, not 2 lines.
    QCOMPARE(pendingCount(shop), yes ? 0 : 1);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = 'Other'")).toInt(), 1);
    QCOMPARE(ui.bg->topLevelItemCount(), yes ? 0 : 1);
    QCOMPARE(ui.TotMoney->text(), yes ? QStringLiteral("0.00") : QStringLiteral("5.00"));
    // The cash box keeps its text for both answers, unlike a settlement, which empties the tender
    // boxes.
    QCOMPARE(ui.Text2->text(), QStringLiteral("10"));
    QVERIFY(shop.printer.documents.isEmpty());
    QVERIFY(takingsRows(shop).isEmpty());
}

void SettlementTest::nextScanReplacesTheBoxAfterSettleAndCancel_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("after a settlement") << QStringLiteral("Command1");
    QTest::newRow("after 取消 answered Yes") << QStringLiteral("Command2");
}

// The scanner types into whatever has the focus and ends with Enter: after the sale it must
// be the goods-number box, with its text selected, so that the next scan replaces the last.
void SettlementTest::nextScanReplacesTheBoxAfterSettleAndCancel() {
    QFETCH(QString, button);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(8, QStringLiteral("面包"), 4);
    Sale sale = startSale(shop, {});
    QVERIFY(sale.main);
    // Focus is reported only for an active window, so without this wait the focus checks below
    // could fail for reasons unrelated to the till.
    QVERIFY(QTest::qWaitForWindowActive(sale.main));
    const TerminalControls ui(*sale.main);
    ui.Text1->setFocus();
    QTest::keyClicks(ui.Text1, QStringLiteral("7"));
    QTest::keyClick(ui.Text1, Qt::Key_Return);
    // Clicking the cash box takes the focus away from the goods-number box, so a return to it
    // later can only come from the button's handling.
    QTest::mouseClick(ui.Text2, Qt::LeftButton);
    QTest::keyClicks(ui.Text2, QStringLiteral("10"));
    // Only the cancel row asks the question; after a settlement this answer goes unused.
    shop.dialogs.yesNoAnswers = {true};
    auto* pressed = sale.main->findChild<QPushButton*>(button);
    pressed->setFocus();
    QCOMPARE(QApplication::focusWidget(), pressed);

    QTest::mouseClick(pressed, Qt::LeftButton);

    QTRY_COMPARE(QApplication::focusWidget(), ui.Text1);
    QCOMPARE(ui.Text1->text(), QStringLiteral("7"));
    QCOMPARE(ui.Text1->selectedText(), QStringLiteral("7"));
    // Cash of 10 for 2.50 brings up a change message in the settlement row, which is dropped here
    // so that only the next scan's messages count.
    shop.dialogs.clear();
    // The keys go to whichever widget has the focus, not to a named box. If the old 7 were not
    // selected, the 8 would join it and give a number that is not in stock.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(shop.dialogs.messageTexts(), QStringList());
    // A single line for article 8 also shows that the line for article 7 went with the finished
    // sale.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 数量 FROM 临时")), QList<QVariantList>({{8.0, 1}}));
}

// The goods total is 6.50 in every row. An empty refusedBox marks a tender that must settle, and
// its message is then the change, or nothing if there is none; otherwise the message is the
// refusal and refusedBox names the box at fault.
void SettlementTest::tenderThatCannotBeMoneyIsRefused_data() {
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("refusedBox");
    QTest::addColumn<QString>("message");
    QTest::newRow("a 13-digit barcode scanned into the card box")
        << QStringList{QString(), QString(), QStringLiteral("6900012346636")} << QStringLiteral("Text4")
        << QStringLiteral("刷卡金额太大: 6900012346636.00元");
    QTest::newRow("a card amount above the goods total")
        << QStringList{QString(), QString(), QStringLiteral("10")} << QStringLiteral("Text4")
        << QStringLiteral("刷卡金额 10.00元 超过合计 6.50元: 找零只付现金");
    // 6.51 is one cent over the total. The limit applies to the cheque by itself, since change is
    // paid only against cash.
    QTest::newRow("a cheque amount above the goods total")
        << QStringList{QStringLiteral("1"), QStringLiteral("6.51"), QString()} << QStringLiteral("Text3")
        << QStringLiteral("支票金额 6.51元 超过合计 6.50元: 找零只付现金");
    QTest::newRow("cash of 10,000,000") << QStringList{QStringLiteral("10000000"), QString(), QString()}
                                        << QStringLiteral("Text2") << QStringLiteral("现金金额太大: 10000000.00元");
    // The 10 in cash would cover 6.50 alone, yet the sale is still refused: every box has to hold
    // a plausible amount, not just the sum.
    QTest::newRow("a barcode in the cheque box beside good cash")
        << QStringList{QStringLiteral("10"), QStringLiteral("6900012346636"), QString()} << QStringLiteral("Text3")
        << QStringLiteral("支票金额太大: 6900012346636.00元");
    // The largest cash amount tried that passes, one cent below the refused 10,000,000: 9999999.99
    // - 6.50 = 9999993.49 in change.
    QTest::newRow("cash above the goods total stays allowed, with its change")
        << QStringList{QStringLiteral("9999999.99"), QString(), QString()} << QString()
        << QStringLiteral("请找零9999993.49元!");
    QTest::newRow("a card amount of the goods total settles")
        << QStringList{QString(), QString(), QStringLiteral("6.5")} << QString() << QString();
    // 4.00 + 2.50 meets the total exactly. Together with the row above, it shows that reaching the
    // total without cash is allowed and only exceeding it is refused.
    QTest::newRow("cheque and card together of the goods total settle")
        << QStringList{QString(), QStringLiteral("4"), QStringLiteral("2.5")} << QString() << QString();
}

// A refused tender records nothing: no receipt, no sale in the journal, no takings, the
// pending sale as it was, the boxes as typed.
void SettlementTest::tenderThatCannotBeMoneyIsRefused() {
    QFETCH(QStringList, boxes);
    QFETCH(QString, refusedBox);
    QFETCH(QString, message);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    Sale sale = startSale(shop, {QStringLiteral("7"), QStringLiteral("12")});
    QVERIFY(sale.main);
    const TerminalControls ui(*sale.main);
    tender(*sale.main, boxes.at(0), boxes.at(1), boxes.at(2));

    QTest::mouseClick(ui.Command1, Qt::LeftButton);

    QCOMPARE(shop.dialogs.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
    QVERIFY(shop.exit.statuses.isEmpty());
    // An accepted tender ends here, because the checks below describe a refusal. Even with
    // 9999999.99 in cash the takings stay at the goods total of 6.5.
    if (refusedBox.isEmpty()) {
        QCOMPARE(takingsRows(shop), QList<QVariantList>({{QStringLiteral("20260105"), 6.5}}));
        return;
    }
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    auto* box = sale.main->findChild<QLineEdit*>(refusedBox);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    // The refused amount is left selected, so typing the right one replaces it without deleting
    // first.
    QCOMPARE(box->selectedText(), box->text());
    QVERIFY(shop.printer.documents.isEmpty());
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单")).toInt(), 0);
    QVERIFY(takingsRows(shop).isEmpty());
    QCOMPARE(pendingCount(shop), 2);
    QCOMPARE(QStringList({ui.Text2->text(), ui.Text3->text(), ui.Text4->text()}), boxes);
}

using Breakage = std::function<void(TestShop&)>;

// A failure is reported and ends the program; the order of the steps decides what stays.

void SettlementTest::failures_data() {
    QTest::addColumn<Breakage>("breakage");
    QTest::addColumn<bool>("printerFails");
    QTest::addColumn<QString>("named");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<int>("dailyRows");
    QTest::addColumn<int>("pendingAfter");
    QTest::addColumn<QString>("journalState");
    // Printing comes before the takings and the delete, so a failed print leaves no takings and
    // the pending line still there. The sale already has its journal row by then, which ends as
    // 已作废.
    QTest::newRow("a printer that fails leaves only the dropped sale")
        << Breakage() << true << QStringLiteral("打印失败") << 0 << 0 << 1 << QStringLiteral("已作废");
    // Takings, settled sale and deleted lines are one transaction: a failure in it leaves the
    // sale being printed, to be settled at the next start-up.
    QTest::newRow("the takings failing leave the pending sale after the receipt")
        << Breakage([](TestShop& shop) { shop.refuse(QStringLiteral("INSERT"), QStringLiteral("业绩")); }) << false
        << QStringLiteral("disk full") << 1 << 0 << 1 << QStringLiteral("打印中");
    // The receipt count stays 1 because a rollback cannot take back printed paper, while the
    // takings written earlier in the transaction disappear, giving 0 daily rows.
    QTest::newRow("the delete failing undoes the takings with it")
        << Breakage([](TestShop& shop) { shop.refuse(QStringLiteral("DELETE"), QStringLiteral("临时")); }) << false
        << QStringLiteral("disk full") << 1 << 0 << 1 << QStringLiteral("打印中");
}

void SettlementTest::failures() {
    QFETCH(Breakage, breakage);
    QFETCH(bool, printerFails);
    QFETCH(QString, named);
    QFETCH(int, receipts);
    QFETCH(int, dailyRows);
    QFETCH(int, pendingAfter);
    QFETCH(QString, journalState);
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    Sale sale = startSale(shop, {QStringLiteral("7")});
    QVERIFY(sale.main);
    // The fault is set only after the start and the scan, which need a working database; set
    // earlier, it could stop the test before the settlement is reached.
    if (breakage)
        breakage(shop);
    shop.printer.failing = printerFails;
    TerminalControls(*sale.main).Text2->setText(QStringLiteral("5"));

    TerminalControls(*sale.main).Command1->click();

    // Cash of 5 for 2.50 would normally bring up a change message. Exactly one box, the error,
    // means that step was never reached.
    QCOMPARE(shop.dialogs.shown.size(), 1);
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    QVERIFY2(shop.dialogs.shown.first().text.contains(named), qPrintable(shop.dialogs.shown.first().text));
    // The exit status is recorded and the test process lives on, so the window and the database
    // can still be inspected afterwards.
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    QCOMPARE(shop.printer.documents.size(), receipts);
    QCOMPARE(takingsRows(shop).size(), dailyRows);
    QCOMPARE(pendingCount(shop), pendingAfter);
    // The typed cash is still there because the boxes are emptied only after a settlement
    // succeeds.
    QCOMPARE(TerminalControls(*sale.main).Text2->text(), QStringLiteral("5"));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态 FROM 销售单")), QList<QVariantList>({{1, journalState}}));
}

// Supplies main() with the QApplication that widgets need. The class is declared in a .cpp file,
// so its generated moc code has to be included below it, where the class is already known.
QTEST_MAIN(SettlementTest)
#include "tst_settlement.moc"
