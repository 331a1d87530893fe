/*
 * Tests the chain of SHA-256 hashes kept in 校验链 over finished sales and returns, and the sales
 * tool's verify and day commands that read it. A test fills the database of its own TestShop,
 * through a Store or through the window of a Program, and ends that object before it looks at the
 * result. The chain is then judged from two sides: auditTheChain rebuilds the hashed bytes from
 * the tables by SQL without using ChainContent, and salesTool runs the command and hands back its
 * status and lines. The tampering tests change rows by plain SQL between filling and verifying, so
 * what they expect depends on the fixed sales of fillJournal and their places in the chain.
 */
#include "app/program.h"
#include "core/numbers.h"
#include "printing/lineprinter.h"
#include "sales/salestool.h"
#include "store/store.h"
#include "support/journalsales.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextStream>

#include <algorithm>

namespace {

// The result of one run of the sales tool: its exit status, and its output with blank lines left
// out.
struct Run {
    int status = 0;
    QStringList lines;
};

// Runs the tool in this process on the shop's folder and clock, with a printer of its own, so
// nothing it prints reaches shop.printer.
Run salesTool(TestShop& shop, const QStringList& arguments) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    RecordingPrinter printer;
    SalesTool tool{shop.folder(), printer, shop.clock, outStream, errStream};
    Run run;
    run.status = tool.run(arguments);
    outStream.flush();
    errStream.flush();
    // Standard output comes first and error output after it, whatever order they were written in.
    // A test that looks at lines.last() therefore sees an error line if there was one.
    run.lines = (out + err).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Joins the output again for the failure messages, so that a failed QVERIFY2 shows what the tool
// said.
QString lines(const Run& run) {
    return run.lines.join(u'\n');
}

// A weighed line's weight and amount. Without a weight, 销售称重 holds NULL for it, which the hashed
// content writes as an empty field and not as 0.
Weighing weighing(std::optional<double> kilograms, double amount) {
    return {kilograms, amount};
}

// Adds one sale with a shop name and a note; the line break in the note makes the hashed content
// go through escaping. Discount, round-off, named tenders and tendersKept stay at their defaults.
// The sale is settled unless settle is false, which drops it.
void addSale(Store& store, const QDateTime& time, const QList<SaleLine>& lines, double cash, double cheque, double card,
             bool settle = true) {
    addJournalSale(store,
                   {.time = time,
                    .lines = lines,
                    .cash = cash,
                    .cheque = cheque,
                    .card = card,
                    .shopName = QStringLiteral("小店"),
                    .note = QStringLiteral("谢谢惠顾\n欢迎再来")},
                   settle ? SaleEnd::Settled : SaleEnd::Dropped);
}

// Five sales over two days, chained at places 2 to 6 after the chain's start at 1: on
// 5 January sales 1 (9.00), 2 (12.55, a name with a tab and a backslash) and 4 (12.00) settled
// and 3 dropped; on 6 January sale 5 (24.24), a scale label with a weight and one without.
void fillJournal(TestShop& shop) {
    // The Store ends with this function, before the tool or a Program opens the same database.
    Store store;
    store.open(shop.databasePath());
    const QDate fifth(2026, 1, 5);
    addSale(store, QDateTime(fifth, QTime(9, 0, 0)),
            {{7, QStringLiteral("可乐"), 2, 2.5}, {12, QStringLiteral("面包"), 1, 4}}, 10, 0, 0);
    addSale(store, QDateTime(fifth, QTime(10, 30, 0)),
            {{115, QStringLiteral("盐"), 3, 1.15},
             {7, QStringLiteral("可乐"), 1, 2.5},
             {6901234567892, QStringLiteral("特价\t纸巾\\大包"), 1, 6.6}},
            0, 0, 12.55);
    // The dropped sale still takes number 3 and a link, which is why sale n stands at place n + 1
    // in this journal: sale 4 is at place 5.
    addSale(store, QDateTime(fifth, QTime(11, 0, 0)), {{12, QStringLiteral("面包"), 5, 4}}, 20, 0, 0, false);
    addSale(store, QDateTime(fifth, QTime(15, 45, 10)), {{12, QStringLiteral("面包"), 3, 4}}, 5, 10, 0);
    addSale(store, QDateTime(QDate(2026, 1, 6), QTime(8, 0, 0)),
            {{123, QStringLiteral("苹果"), 1.235, 12.5, weighing(1.235, 15.44)},
             {124, QStringLiteral("熟食"), 1, 0, weighing(std::nullopt, 8.8)}},
            30, 0, 0);
}

// The byte form as an auditor reads it off the README, from the tables alone.
QByteArray escaped(const QString& text) {
    // The backslash has to be replaced first. Done last, it would also double the backslashes put
    // in for tabs and line breaks, and a tab would come out as two backslashes and a t.
    return text.toUtf8().replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
}

// Builds the bytes that are hashed for one record: a head line, then its detail lines, then its
// tenders. A line is a name followed by fields, each led by a tab. Gives back empty bytes when the
// sale or return has no row.
QByteArray auditedContent(TestShop& shop, const QString& kind, qint64 number) {
    QByteArray content;
    // The tab goes before the field, so an empty field still leaves its tab and the fields after
    // it keep their places.
    const auto field = [&](const QByteArray& bytes) { content += '\t' + bytes; };
    // A NULL column turns into an empty string here, so it writes the same bare tab as an empty
    // text.
    const auto text = [&](const QVariant& value) { field(escaped(value.toString())); };
    // Money has two decimals whatever the column holds: 30 is written 30.00 and 8.8 is written
    // 8.80.
    const auto money = [&](const QVariant& value) { field(QString::asprintf("%.2f", value.toDouble()).toLatin1()); };
    // Goods numbers, quantities and prices take up to 15 significant digits without trailing
    // zeros: 1.235 stays 1.235 and a quantity of 1 is written 1, not 1.00.
    const auto number15 = [&](const QVariant& value) {
        field(QString::asprintf("%.15G", value.toDouble()).toLatin1());
    };
    // A record's rows of its tenders, 方式 and 金额 in the order of 行号: a line 付款 each.
    const auto tenderLines = [&](const QString& query) {
        const QList<QVariantList> tenders = shop.rows(query, {number});
        for (qsizetype i = 0; i < tenders.size(); ++i) {
            // The number written is the tender's position counted from 1, not the stored 行号, which
            // only sets the order.
            content += "付款\t" + QByteArray::number(i + 1);
            text(tenders.at(i).at(0));
            money(tenders.at(i).at(1));
            content += '\n';
        }
    };
    if (kind == QStringLiteral("起点")) {
        // The start's record names, for each kind, the highest number from before the chain. The
        // number parameter plays no part here, as there is one start.
        QList<std::pair<QByteArray, qint64>> before;
        for (const QVariantList& row : shop.rows(QStringLiteral("SELECT 类别, 此前单号 FROM 校验链起点")))
            before.append({row.at(0).toString().toUtf8(), row.at(1).toLongLong()});
        // The query gives no order, so the rows are sorted by the UTF-8 bytes of their names. A
        // different order would give different bytes and another hash for the first link.
        std::sort(before.begin(), before.end());
        content = "起点\n";
        for (const auto& [table, highest] : before)
            content += "此前\t" + table + '\t' + QByteArray::number(highest) + '\n';
        return content;
    }
    if (kind == QStringLiteral("退货单")) {
        // value(0) gives an empty list when the return is gone, which the check below turns into
        // empty content.
        const QVariantList record =
            shop.rows(QStringLiteral(
                          "SELECT 退货号, 原单号, 时间, 日期, 操作员, 状态, 合计, 现金, 支票, 刷卡, 打印作业, 说明 "
                          "FROM 退货单 WHERE 退货号 = ?"),
                      {number})
                .value(0);
        if (record.isEmpty())
            return {};
        // The index groups below follow the order of the SELECT: two whole numbers, then 2 to 5 as
        // text, 6 to 9 as money, 10 and 11 as text. A column moved in the query needs its index
        // moved too, or its bytes take another form.
        content = "退货单\t" + QByteArray::number(record.at(0).toLongLong()) + '\t' +
                  QByteArray::number(record.at(1).toLongLong());
        for (int i : {2, 3, 4, 5})
            text(record.at(i));
        for (int i : {6, 7, 8, 9})
            money(record.at(i));
        for (int i : {10, 11})
            text(record.at(i));
        content += '\n';
        for (const QVariantList& line :
             shop.rows(QStringLiteral("SELECT 行号, 原行号, 商品编号, 商品名, 数量, 单价, 金额 "
                                      "FROM 退货明细 WHERE 退货号 = ? ORDER BY 行号"),
                       {number})) {
            content += "明细\t" + QByteArray::number(line.at(0).toLongLong()) + '\t' +
                       QByteArray::number(line.at(1).toLongLong());
            number15(line.at(2));
            text(line.at(3));
            number15(line.at(4));
            number15(line.at(5));
            money(line.at(6));
            content += '\n';
        }
        tenderLines(QStringLiteral("SELECT 方式, 金额 FROM 退货付款 WHERE 退货号 = ? ORDER BY 行号"));
        return content;
    }
    // The same scheme as for a return, with 找零 as a fifth amount and the shop name and note before
    // the print job. 优惠 and 抹零 are left out here, as they go on a line of their own further down.
    const QVariantList sale = shop.rows(QStringLiteral("SELECT 单号, 时间, 日期, 操作员, 状态, 合计, 现金, 支票, 刷卡, "
                                                       "找零, 店名, 附言, 打印作业, 说明 FROM 销售单 WHERE 单号 = ?"),
                                        {number})
                                  .value(0);
    if (sale.isEmpty())
        return {};
    content = "销售单\t" + QByteArray::number(sale.at(0).toLongLong());
    for (int i : {1, 2, 3, 4})
        text(sale.at(i));
    for (int i : {5, 6, 7, 8, 9})
        money(sale.at(i));
    for (int i : {10, 11, 12, 13})
        text(sale.at(i));
    content += '\n';
    for (const QVariantList& line : shop.rows(
             QStringLiteral("SELECT 行号, 商品编号, 商品名, 数量, 单价 FROM 销售明细 WHERE 单号 = ? ORDER BY 行号"),
             {number})) {
        content += "明细\t" + QByteArray::number(line.at(0).toLongLong());
        number15(line.at(1));
        text(line.at(2));
        number15(line.at(3));
        number15(line.at(4));
        content += '\n';
        // A weighed line is followed at once by its 称重 line with the same 行号, before the next 明细.
        // Lines without a row in 销售称重 get none.
        const QList<QVariantList> weighed = shop.rows(
            QStringLiteral("SELECT 重量, 金额 FROM 销售称重 WHERE 单号 = ? AND 行号 = ?"), {number, line.at(0)});
        if (!weighed.isEmpty()) {
            content += "称重\t" + QByteArray::number(line.at(0).toLongLong());
            // A missing weight is an empty field, so it differs from a weight of 0: the second
            // line of sale 5 gives 称重, 2, nothing, 8.80.
            if (weighed.first().at(0).isNull())
                field({});
            else
                number15(weighed.first().at(0));
            money(weighed.first().at(1));
            content += '\n';
        }
    }
    // The row is known to exist here, because an absent sale has already returned above; at(0) and
    // at(1) rely on that.
    const QVariantList takenOff =
        shop.rows(QStringLiteral("SELECT 优惠, 抹零 FROM 销售单 WHERE 单号 = ?"), {number}).value(0);
    // The line is there when either amount is not zero, and then holds both. A sale without
    // discount and round-off has no such line, not one with 0.00 twice.
    if (takenOff.at(0).toDouble() != 0 || takenOff.at(1).toDouble() != 0) {
        content += "优惠";
        money(takenOff.at(0));
        money(takenOff.at(1));
        content += '\n';
    }
    // Adds nothing for a sale without rows in 销售付款, as with sale 5 of fillJournal, whose content
    // ends at its last 称重 line.
    tenderLines(QStringLiteral("SELECT 方式, 金额 FROM 销售付款 WHERE 单号 = ? ORDER BY 行号"));
    return content;
}

// Everything the chain holds, recomputed by the auditor; fails the test at the first link
// that does not match.
void auditTheChain(TestShop& shop, int expectedLinks) {
    // The first link has none before it; 32 zero bytes, the length of a SHA-256 hash, stand in
    // that place, and its 上一校验 is their 64 hex digits.
    QByteArray previous(32, '\0');
    const QList<QVariantList> links =
        shop.rows(QStringLiteral("SELECT 序号, 类别, 单号, 上一校验, 校验 FROM 校验链 ORDER BY 序号"));
    // The count is compared first, so links missing from the end or added there fail too, which
    // the loop alone could not notice. The test macros return from this function at a failure, so
    // it has to return void.
    QCOMPARE(links.size(), expectedLinks);
    for (const QVariantList& link : links) {
        // The order of the links is proven here: the stored 上一校验 must be the hash just computed
        // for the link before.
        QCOMPARE(link.at(3).toString(), QString::fromLatin1(previous.toHex()));
        const QByteArray content = auditedContent(shop, link.at(1).toString(), link.at(2).toLongLong());
        // The raw 32 bytes of the previous hash go in front of the content, not their hex text.
        const QByteArray hash = QCryptographicHash::hash(previous + content, QCryptographicHash::Sha256);
        // Compared as lower-case hex, the form toHex gives and the table stores. The message shows
        // the rebuilt content, so a failure can be compared field by field.
        QVERIFY2(link.at(4).toString() == QString::fromLatin1(hash.toHex()),
                 qPrintable(QStringLiteral("第 %1 条: ").arg(link.at(0).toInt()) + QString::fromUtf8(content)));
        previous = hash;
    }
}

// Rings up one sale in the till's window: each scan is typed into Text1 and sent with Return, then
// the cash goes into Text2 and Command1 is clicked. Nothing is checked here; the callers read the
// tables afterwards.
void scanAndSettle(Main& main, const QStringList& scans, const QString& cash) {
    const TerminalControls ui(main);
    for (const QString& scan : scans) {
        ui.Text1->setText(scan);
        QTest::keyClick(ui.Text1, Qt::Key_Return);
    }
    ui.Text2->setText(cash);
    ui.Command1->click();
}

// A sale of 5.00 of the evening before, left being printed by a run that was ended.
void leaveSaleBeingPrinted(TestShop& shop) {
    Store store;
    store.open(shop.databasePath());
    // Being unfinished, the sale gets a number but no link yet. The link comes when a later
    // start-up of the till decides it, so its place follows that moment and not its date of 4
    // January.
    addJournalSale(store,
                   {.time = QDateTime(QDate(2026, 1, 4), QTime(22, 0, 0)),
                    .lines = {{7, QStringLiteral("可乐"), 2, 2.5}},
                    .cash = 5},
                   SaleEnd::BeingPrinted);
}

// The verdict lines of verify. In the data tables, intact as the expected line also stands for an
// exit status of 0.
const auto intact = QStringLiteral("校验结果: 完好");
const auto notIntact = QStringLiteral("校验结果: 不符");

} // namespace

// A slot with a twin ending in _data runs once for each row of that twin. Apart from the number
// test, the slots build a fresh TestShop, so rows and tests don't see each other's changes and may
// run alone or in any order.
class ChainTest : public QObject {
    Q_OBJECT
private slots:
    void aNumberIsWrittenAsTheTillWritesAGoodsNumber_data();
    void aNumberIsWrittenAsTheTillWritesAGoodsNumber();
    void anAuditorRecomputesEveryHashFromTheTables();
    void aReturnIsARecordOfTheChain();
    void tamperingBehindTheTillsBackIsReportedAtItsRecord_data();
    void tamperingBehindTheTillsBackIsReportedAtItsRecord();
    void theDaysLastSalesDeletedShowAgainstThePrintedEndOfChain();
    void aSpanOfDaysChecksItsOwnRecords_data();
    void aSpanOfDaysChecksItsOwnRecords();
    void theTillsSalesStayChainedOverRestartsAndStartUpDecisions();
    void aSalesTendersAndDiscountAreChained_data();
    void aSalesTendersAndDiscountAreChained();
    void anOlderDatabaseStartsItsChainAtItsFirstNewRecord();
    void aDatabaseWithoutTheChainIsRefused();
    void aDayOfDroppedSalesOnlyAgreesWithNoTakings();
};

void ChainTest::aNumberIsWrittenAsTheTillWritesAGoodsNumber_data() {
    QTest::addColumn<double>("number");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("a whole number as its digits") << 7.0 << QByteArray("7");
    QTest::newRow("a barcode of 13 digits") << 6901234567892.0 << QByteArray("6901234567892");
    // The edge of the plain form: this number uses the full 15 digits, while 10^15 in the next row
    // would need 16 and so changes to an exponent.
    QTest::newRow("15 digits stay plain") << 123456789012345.0 << QByteArray("123456789012345");
    QTest::newRow("10^15 takes an exponent") << 1e15 << QByteArray("1E+15");
    QTest::newRow("a price without trailing zeros") << 12.5 << QByteArray("12.5");
    QTest::newRow("a weight to the gram") << 1.235 << QByteArray("1.235");
    // 1.15 has no exact binary form; at 17 digits it would read 1.1499999999999999. Rounding to 15
    // digits gives back the price as it was entered.
    QTest::newRow("a price with a binary tail") << 1.15 << QByteArray("1.15");
    QTest::newRow("a third to 15 digits") << 1.0 / 3 << QByteArray("0.333333333333333");
    // The lower edge of the plain form: a decimal exponent of -4 is still written out, while -5 in
    // the next row is not.
    QTest::newRow("a ten-thousandth is plain") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("below it an exponent") << 0.00001 << QByteArray("1E-05");
    QTest::newRow("a negative number") << -2.5 << QByteArray("-2.5");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // -0.0 equals 0.0 but carries a sign bit; that sign must not reach the bytes, or equal numbers
    // would hash differently.
    QTest::newRow("negative zero is written as zero") << -0.0 << QByteArray("0");
}

void ChainTest::aNumberIsWrittenAsTheTillWritesAGoodsNumber() {
    QFETCH(double, number);
    QFETCH(QByteArray, written);
    // The x is just a line name. The builder puts a tab before the field and bytes() ends the
    // line, so 7 gives x, tab, 7, line break.
    QCOMPARE(ChainContent().line(QStringLiteral("x")).number(number).bytes(), "x\t" + written + '\n');
    // The goods number as the till writes it must be the same text, so the chain and the till
    // can't drift apart in their number form.
    QCOMPARE(goodsNumberText(number).toLatin1(), written);
}

void ChainTest::anAuditorRecomputesEveryHashFromTheTables() {
    TestShop shop;
    fillJournal(shop);
    // Six links: the start and five sales, the dropped one among them.
    auditTheChain(shop, 6);
    // Two contents written out in full, as the README documents the form.
    QCOMPARE(auditedContent(shop, QStringLiteral("起点"), 0),
             QByteArray("起点\n此前\t存取款\t0\n此前\t班次\t0\n此前\t退货单\t0\n此前\t销售单\t0\n"));
    // Sale 5 comes to 15.44 + 8.80 = 24.24, and 30.00 in cash leaves 5.76 change. The head line
    // ends in a bare tab because 说明 is empty, and the two tabs after the second 称重 number enclose
    // the missing weight. The break in the note appears as a backslash and an n, so it can't end
    // the line early.
    QCOMPARE(auditedContent(shop, QStringLiteral("销售单"), 5),
             QByteArray("销售单\t5\t2026-01-06 08:00:00\t20260106\tDefault\t已结算\t24.24\t30.00\t0.00\t0.00\t5.76\t"
                        "小店\t谢谢惠顾\\n欢迎再来\trecorded/1\t\n"
                        "明细\t1\t123\t苹果\t1.235\t12.5\n称重\t1\t1.235\t15.44\n"
                        "明细\t2\t124\t熟食\t1\t0\n称重\t2\t\t8.80\n"));
    // Hashes the start's bytes from a literal, without auditedContent, so a mistake shared by the
    // store and the rebuilding code would show here.
    QCOMPARE(shop.value(QStringLiteral("SELECT 校验 FROM 校验链 WHERE 序号 = 1")).toString(),
             QString::fromLatin1(
                 QCryptographicHash::hash(
                     QByteArray(32, '\0') + "起点\n此前\t存取款\t0\n此前\t班次\t0\n此前\t退货单\t0\n此前\t销售单\t0\n",
                     QCryptographicHash::Sha256)
                     .toHex()));
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 0);
    // The whole output in its order. Without days given, the span is 00000000 to 99999999; the 6
    // records include the start; the two days are 5 January with 33.55 and 6 January with 24.24.
    // The end of the chain is shown by the first 16 of the hash's 64 hex digits.
    QCOMPARE(run.lines,
             QStringList({
                 QStringLiteral("校验链从本数据库的第一条记录开始"),
                 QStringLiteral("检查了 6 条记录 (校验链第 1 至 6 条, 00000000 至 99999999)"),
                 QStringLiteral("业绩: 2 天与校验链中的记录相符"),
                 QStringLiteral("链尾: 第 6 条记录 (销售单 5), 校验 ") +
                     shop.value(QStringLiteral("SELECT 校验 FROM 校验链 WHERE 序号 = 6")).toString().left(16),
                 intact,
             }));
}

// A settled return and a dropped one are records of the chain, in the order they were
// finished; the settled one's refund comes off its day's 业绩 as the chain holds it, and a refund
// changed behind the till's back is caught at its return.
void ChainTest::aReturnIsARecordOfTheChain() {
    TestShop shop;
    fillJournal(shop);
    {
        Store store;
        store.open(shop.databasePath());
        ReturnRecord record;
        // One of the two 可乐 of sale 1 comes back for 2.50 in cash, on the day after the sale.
        record.saleNumber = 1;
        record.time = QDateTime(QDate(2026, 1, 6), QTime(9, 30, 0));
        record.dayKey = QStringLiteral("20260106");
        record.operatorName = QStringLiteral("Default");
        record.lines = {{1, 7, QStringLiteral("可乐"), 1, 2.5, 2.5}};
        record.total = record.cash = 2.5;
        // beginReturn is given the returns of sale 1 so far. They are read afresh for the second
        // return, since the first has been settled in between.
        const std::optional<int> settled = store.beginReturn(record, store.saleReturns(1)->soFar);
        QVERIFY(settled);
        store.settleReturn(*settled, QStringLiteral("recorded/7"), QString());
        const std::optional<int> dropped = store.beginReturn(record, store.saleReturns(1)->soFar);
        QVERIFY(dropped);
        // The dropped return keeps its number 2 and gets link 8, though no money was given back.
        store.dropReturn(*dropped, QStringLiteral("打印失败: 打印机出错"));
    }
    auditTheChain(shop, 8);
    // Returns are numbered from 1 apart from the sales, so a number alone doesn't name a record:
    // 类别 and 单号 do so together.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 类别, 单号 FROM 校验链 WHERE 序号 > 6 ORDER BY 序号")),
             QList<QVariantList>({{QStringLiteral("退货单"), 1}, {QStringLiteral("退货单"), 2}}));
    QCOMPARE(auditedContent(shop, QStringLiteral("退货单"), 1),
             QByteArray("退货单\t1\t1\t2026-01-06 09:30:00\t20260106\tDefault\t已结算\t2.50\t2.50\t0.00\t0.00\t"
                        "recorded/7\t\n明细\t1\t1\t7\t可乐\t1\t2.5\t2.50\n付款\t1\t现金\t2.50\n"));
    Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 0);
    // 6 January now comes to 24.24 - 2.50 = 21.74. The dropped return has the same total but takes
    // nothing off.
    QVERIFY2(run.lines.contains(QStringLiteral("业绩: 2 天与校验链中的记录相符")), qPrintable(lines(run)));
    const QString changed = QStringLiteral(
        "校验不符: 第 7 条记录 (退货单 1, 2026-01-06 09:30:00): 内容与校验值不符 (记录或校验值被改动过)");
    // What it gave back to a tender, and then its refund.
    shop.exec(QStringLiteral("UPDATE 退货付款 SET 方式 = '刷卡' WHERE 退货号 = 1"));
    run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.lines.contains(changed), qPrintable(lines(run)));
    // Putting the old value back restores the exact bytes, so verify passes again. That shows the
    // next failure comes from the refund alone and not from what is left of this change.
    shop.exec(QStringLiteral("UPDATE 退货付款 SET 方式 = '现金' WHERE 退货号 = 1"));
    QCOMPARE(salesTool(shop, {QStringLiteral("verify")}).status, 0);
    shop.exec(QStringLiteral("UPDATE 退货单 SET 合计 = 0.5 WHERE 退货号 = 1"));
    run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.lines.contains(changed), qPrintable(lines(run)));
}

void ChainTest::aSalesTendersAndDiscountAreChained_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("reported");
    // The sale under test is number 6 and stands at place 7, after the start and the five sales of
    // fillJournal.
    const auto changed = QStringLiteral(
        "校验不符: 第 7 条记录 (销售单 6, 2026-01-06 09:00:00): 内容与校验值不符 (记录或校验值被改动过)");
    // No statements means nothing is changed; the test then expects status 0.
    QTest::newRow("untouched, the sale checks") << QStringList() << intact;
    QTest::newRow("a named tender's amount changed is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售付款 SET 金额 = 1 WHERE 单号 = 6 AND 行号 = 2")} << changed;
    QTest::newRow("cash's row of the tenders changed is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售付款 SET 方式 = '微信' WHERE 单号 = 6 AND 行号 = 1")} << changed;
    QTest::newRow("a tender deleted is caught at its sale")
        << QStringList{QStringLiteral("DELETE FROM 销售付款 WHERE 单号 = 6 AND 行号 = 2")} << changed;
    QTest::newRow("the discount raised is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售单 SET 优惠 = 5 WHERE 单号 = 6")} << changed;
    // The 优惠 line stays, because the discount is still 1.25; only its second field goes from 0.05
    // to 0.00, and that is enough to change the hash.
    QTest::newRow("the round-off taken away is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售单 SET 抹零 = 0 WHERE 单号 = 6")} << changed;
}

// A sale of the shop extensions chains its discount, its round-off and its tenders; 业绩 holds
// its amount due.
void ChainTest::aSalesTendersAndDiscountAreChained() {
    QFETCH(QStringList, statements);
    QFETCH(QString, reported);
    TestShop shop;
    fillJournal(shop);
    {
        Store store;
        store.open(shop.databasePath());
        // Five at 2.50 make 12.50; less 1.25 discount and 0.05 round-off, 11.20 is due, which 5.00
        // in cash and 6.20 by 微信 pay exactly.
        addJournalSale(store, {.time = QDateTime(QDate(2026, 1, 6), QTime(9, 0, 0)),
                               .lines = {{7, QStringLiteral("可乐"), 5, 2.5}},
                               .cash = 5,
                               .namedTenders = {{QStringLiteral("微信"), 6.2}},
                               .discount = 1.25,
                               .roundOff = 0.05,
                               .tendersKept = true});
    }
    auditTheChain(shop, 7);
    // 合计 holds the 12.50 before discount and round-off. Cash stands twice, as an amount in the
    // head line and as the first 付款 line, so the two places have to change together with the form.
    QCOMPARE(auditedContent(shop, QStringLiteral("销售单"), 6),
             QByteArray("销售单\t6\t2026-01-06 09:00:00\t20260106\tDefault\t已结算\t12.50\t5.00\t0.00\t0.00\t0.00\t"
                        "\t\trecorded/1\t\n明细\t1\t7\t可乐\t5\t2.5\n优惠\t1.25\t0.05\n付款\t1\t现金\t5.00\n"
                        "付款\t2\t微信\t6.20\n"));
    for (const QString& statement : statements)
        shop.exec(statement);
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, statements.isEmpty() ? 0 : 1);
    QVERIFY2(run.lines.contains(reported), qPrintable(lines(run)));
    // 6 January now comes to 24.24 + 11.20 = 35.44. This is checked on the untouched sale alone,
    // as the other rows expect status 1.
    if (statements.isEmpty())
        QVERIFY2(run.lines.contains(QStringLiteral("业绩: 2 天与校验链中的记录相符")), qPrintable(lines(run)));
}

void ChainTest::tamperingBehindTheTillsBackIsReportedAtItsRecord_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("reported");
    // The shared end of the messages. The rows put place, record and time in front of it, and the
    // place is the sale's number plus one because the start takes place 1.
    const auto changed = QStringLiteral("内容与校验值不符 (记录或校验值被改动过)");
    QTest::newRow("an amount changed is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售单 SET 合计 = 17.55 WHERE 单号 = 2")}
        << QStringLiteral("校验不符: 第 3 条记录 (销售单 2, 2026-01-05 10:30:00): ") + changed;
    QTest::newRow("a line's quantity changed is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售明细 SET 数量 = 1 WHERE 单号 = 4 AND 行号 = 1")}
        << QStringLiteral("校验不符: 第 5 条记录 (销售单 4, 2026-01-05 15:45:10): ") + changed;
    QTest::newRow("a scale label's weight changed is caught at its sale")
        << QStringList{QStringLiteral("UPDATE 销售称重 SET 重量 = 0.5 WHERE 单号 = 5 AND 行号 = 1")}
        << QStringLiteral("校验不符: 第 6 条记录 (销售单 5, 2026-01-06 08:00:00): ") + changed;
    QTest::newRow("a dropped sale made settled is caught at it")
        << QStringList{QStringLiteral("UPDATE 销售单 SET 状态 = '已结算', 说明 = NULL WHERE 单号 = 3")}
        << QStringLiteral("校验不符: 第 4 条记录 (销售单 3, 2026-01-05 11:00:00): ") + changed;
    // 日期 is part of the hashed content as well, but the link holds its own copy of the day, and
    // the message expected is the one about that copy.
    QTest::newRow("a sale moved to another day is caught at it")
        << QStringList{QStringLiteral("UPDATE 销售单 SET 日期 = '20260106' WHERE 单号 = 4")}
        << QStringLiteral("校验不符: 第 5 条记录 (销售单 4, 2026-01-05 15:45:10): 日期与校验链中记下的不符");
    // With the link gone too, nothing is left to check at place 3; the gap in 序号 shows at place 4.
    QTest::newRow("a sale deleted in the middle with its link is caught at the next")
        << QStringList{QStringLiteral("DELETE FROM 销售明细 WHERE 单号 = 2"),
                       QStringLiteral("DELETE FROM 销售单 WHERE 单号 = 2"),
                       QStringLiteral("DELETE FROM 校验链 WHERE 类别 = '销售单' AND 单号 = 2")}
        << QStringLiteral("校验不符: 第 4 条记录 (销售单 3, 2026-01-05 11:00:00): 前面的第 3 条记录不见了");
    // The link is still there but its record is not, so the message can give the sale's number and
    // no time.
    QTest::newRow("a sale deleted in the middle leaving its link is caught at that link")
        << QStringList{QStringLiteral("DELETE FROM 销售明细 WHERE 单号 = 2"),
                       QStringLiteral("DELETE FROM 销售单 WHERE 单号 = 2")}
        << QStringLiteral("校验不符: 第 3 条记录 (销售单 2): 记录已被删除");
    // 业绩 is raised by the same 10, so the day's takings are no help in noticing the sale; what
    // gives it away is that no link names it.
    QTest::newRow("a sale inserted after the last is named as not chained")
        << QStringList{QStringLiteral(
                           "INSERT INTO 销售单 (单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态) "
                           "VALUES (6, '2026-01-06 09:00:00', '20260106', 'Default', 10, 10, 0, 0, 0, '已结算')"),
                       QStringLiteral("UPDATE 业绩 SET 销售额 = 销售额 + 10 WHERE 日期 = '20260106'")}
        << QStringLiteral("不在校验链中: 销售单 6 (2026-01-06 09:00:00)");
    // The made-up link copies the hash of link 6 into both columns. Its 上一校验 is therefore right
    // and it joins on, but its own 校验 doesn't fit the content of sale 6.
    QTest::newRow("a sale inserted with a link made up for it is caught at that link")
        << QStringList{QStringLiteral(
                           "INSERT INTO 销售单 (单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态) "
                           "VALUES (6, '2026-01-06 09:00:00', '20260106', 'Default', 10, 10, 0, 0, 0, '已结算')"),
                       QStringLiteral("INSERT INTO 校验链 (序号, 类别, 单号, 日期, 上一校验, 校验) "
                                      "SELECT 7, '销售单', 6, '20260106', 校验, 校验 FROM 校验链 WHERE 序号 = 6")}
        << QStringLiteral("校验不符: 第 7 条记录 (销售单 6, 2026-01-06 09:00:00): ") + changed;
    // -1 is a parking number, so the two sales don't share a number halfway through. The time in
    // the message is 10:30, as the row now called sale 1 is the former sale 2.
    QTest::newRow("two sales swapped are caught at the first of them")
        << QStringList{QStringLiteral("UPDATE 销售单 SET 单号 = -1 WHERE 单号 = 1"),
                       QStringLiteral("UPDATE 销售单 SET 单号 = 1 WHERE 单号 = 2"),
                       QStringLiteral("UPDATE 销售单 SET 单号 = 2 WHERE 单号 = -1"),
                       QStringLiteral("UPDATE 销售明细 SET 单号 = -1 WHERE 单号 = 1"),
                       QStringLiteral("UPDATE 销售明细 SET 单号 = 1 WHERE 单号 = 2"),
                       QStringLiteral("UPDATE 销售明细 SET 单号 = 2 WHERE 单号 = -1")}
        << QStringLiteral("校验不符: 第 2 条记录 (销售单 1, 2026-01-05 10:30:00): ") + changed;
    // Place 3 now holds the link of sale 3, whose 上一校验 is the hash of sale 2, while the link
    // before it is that of sale 1.
    QTest::newRow("two links swapped are caught where the order breaks")
        << QStringList{QStringLiteral("UPDATE 校验链 SET 序号 = -1 WHERE 序号 = 3"),
                       QStringLiteral("UPDATE 校验链 SET 序号 = 3 WHERE 序号 = 4"),
                       QStringLiteral("UPDATE 校验链 SET 序号 = 4 WHERE 序号 = -1")}
        << QStringLiteral("校验不符: 第 3 条记录 (销售单 3, 2026-01-05 11:00:00): "
                          "与前一条记录接不上 (前一条记录的校验值不是这里记下的)");
    QTest::newRow("a hash rewritten is caught at its link")
        << QStringList{QStringLiteral("UPDATE 校验链 SET 校验 = '") + QString(64, u'0') +
                       QStringLiteral("' WHERE 序号 = 4")}
        << QStringLiteral("校验不符: 第 4 条记录 (销售单 3, 2026-01-05 11:00:00): ") + changed;
    QTest::newRow("the chain's start deleted is caught at the first sale")
        << QStringList{QStringLiteral("DELETE FROM 校验链 WHERE 序号 = 1")}
        << QStringLiteral("校验不符: 第 2 条记录 (销售单 1, 2026-01-05 09:00:00): 前面的第 1 条记录不见了");
    // Sets the highest earlier number of the four kinds to 3. These numbers are the hashed content
    // of the first link, so the change shows there before any sale is reached.
    QTest::newRow("the chain's start moved to let older sales pass is caught at the start")
        << QStringList{QStringLiteral("UPDATE 校验链起点 SET 此前单号 = 3")}
        << QStringLiteral("校验不符: 第 1 条记录 (校验链的开头): ") + changed;
    // 9.00 + 12.55 + 12.00 = 33.55 is what the chain holds for 5 January; with 50 more, 业绩 says
    // 83.55. The links themselves still match.
    QTest::newRow("业绩 raised is named with its day")
        << QStringList{QStringLiteral("UPDATE 业绩 SET 销售额 = 销售额 + 50 WHERE 日期 = '20260105'")}
        << QStringLiteral("业绩不符: 20260105 业绩 83.55元, 校验链中的记录 33.55元");
}

void ChainTest::tamperingBehindTheTillsBackIsReportedAtItsRecord() {
    QFETCH(QStringList, statements);
    QFETCH(QString, reported);
    TestShop shop;
    fillJournal(shop);
    // Verifies the untouched journal first, so the status of 1 below can be put down to the
    // statements.
    QCOMPARE(salesTool(shop, {QStringLiteral("verify")}).status, 0);
    for (const QString& statement : statements)
        shop.exec(statement);
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.lines.contains(reported), qPrintable(lines(run)));
    QCOMPARE(run.lines.last(), notIntact);
    // One first mismatch only, named once.
    QVERIFY2(run.lines.filter(QStringLiteral("校验不符")).size() <= 1, qPrintable(lines(run)));
}

// The day's last sale deleted with its link and its takings leaves a chain that holds together
// and 业绩 that agrees with it: only the end of the day's chain on paper no longer matches.
void ChainTest::theDaysLastSalesDeletedShowAgainstThePrintedEndOfChain() {
    TestShop shop;
    fillJournal(shop);
    {
        Store store;
        store.open(shop.databasePath());
        // Sale 6 of 8.00 takes place 7 and is the second record of 6 January, after sale 5.
        addSale(store, QDateTime(QDate(2026, 1, 6), QTime(12, 0, 0)), {{12, QStringLiteral("面包"), 2, 4}}, 8, 0, 0);
    }
    const Run printed = salesTool(shop, {QStringLiteral("day"), QStringLiteral("20260106")});
    QCOMPARE(printed.status, 0);
    // The day report ends with the number of the day's records and the first 16 hex digits of its
    // last link, which is what stays on paper.
    const QString paper = printed.lines.last();
    QCOMPARE(paper, QStringLiteral("日终校验: 2 条记录 ") +
                        shop.value(QStringLiteral("SELECT 校验 FROM 校验链 WHERE 序号 = 7")).toString().left(16));

    // Removes the sale, its lines, its link and its 8.00 of takings. The links 1 to 6 that remain
    // don't depend on link 7, because a hash covers only what comes before it.
    for (const QString& statement :
         {QStringLiteral("DELETE FROM 销售明细 WHERE 单号 = 6"), QStringLiteral("DELETE FROM 销售单 WHERE 单号 = 6"),
          QStringLiteral("DELETE FROM 校验链 WHERE 序号 = 7"),
          QStringLiteral("UPDATE 业绩 SET 销售额 = 销售额 - 8 WHERE 日期 = '20260106'")})
        shop.exec(statement);
    const Run verified = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(verified.status, 0);
    QCOMPARE(verified.lines.last(), intact);
    const Run again = salesTool(shop, {QStringLiteral("day"), QStringLiteral("20260106")});
    QCOMPARE(again.status, 0);
    // Printed again, the report counts 1 record and ends on the hash of link 6, so it differs from
    // the paper in both.
    QCOMPARE(again.lines.last(),
             QStringLiteral("日终校验: 1 条记录 ") +
                 shop.value(QStringLiteral("SELECT 校验 FROM 校验链 WHERE 序号 = 6")).toString().left(16));
    QVERIFY(again.lines.last() != paper);
}

void ChainTest::aSpanOfDaysChecksItsOwnRecords_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("reported");
    // The start counts as a record of the first day: 1 + 4 sales = 5. The broken join lies at
    // place 6, outside the span, so the result is good.
    QTest::newRow("the first day checks the chain's start and its four sales, which hold together")
        << QStringLiteral("20260105") << QStringLiteral("20260105")
        << QStringLiteral("检查了 5 条记录 (校验链第 1 至 5 条, 20260105 至 20260105)") << intact;
    QTest::newRow("the second day checks its sale against the day before's last")
        << QStringLiteral("20260106") << QStringLiteral("20260106")
        << QStringLiteral("检查了 1 条记录 (校验链第 6 至 6 条, 20260106 至 20260106)")
        << QStringLiteral("校验不符: 第 6 条记录 (销售单 5, 2026-01-06 08:00:00): "
                          "与前一条记录接不上 (前一条记录的校验值不是这里记下的)");
    // A span with nothing in it is no error: 0 records, a verdict of intact and status 0.
    QTest::newRow("a span without sales checks none")
        << QStringLiteral("20260201") << QStringLiteral("20260228")
        << QStringLiteral("检查了 0 条记录 (20260201 至 20260228 在校验链中没有记录)") << intact;
}

// The link of 6 January no longer names the last of 5 January as the one before it: a span
// of days is checked on its own records, its first against the record before it.
void ChainTest::aSpanOfDaysChecksItsOwnRecords() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, checked);
    QFETCH(QString, reported);
    TestShop shop;
    fillJournal(shop);
    // Replaces just the stored 上一校验 of link 6 by 64 times b; the records and their own hashes stay
    // as they were.
    shop.exec(QStringLiteral("UPDATE 校验链 SET 上一校验 = ? WHERE 序号 = 6"), {QString(64, u'b')});
    const Run run = salesTool(shop, {QStringLiteral("verify"), from, to});
    QVERIFY2(run.lines.contains(checked), qPrintable(lines(run)));
    QVERIFY2(run.lines.contains(reported), qPrintable(lines(run)));
    QCOMPARE(run.status, reported == intact ? 0 : 1);
}

// The till settles through its window over several runs; a sale left being printed is decided
// at a start-up; the chain holds each finished sale once, in the order they were finished.
void ChainTest::theTillsSalesStayChainedOverRestartsAndStartUpDecisions() {
    TestShop shop;
    // The articles have to exist before the till starts selling, as the scans below enter their
    // numbers 7 and 12.
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addArticle(12, QStringLiteral("面包"), 4);
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        // Sale 1: 2.50 + 4.00 + 2.50 = 9.00, paid with 20. The end of the block ends the Program,
        // so the next block is a new run on the same database.
        scanAndSettle(program.main(), {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("7")},
                      QStringLiteral("20"));
        scanAndSettle(program.main(), {QStringLiteral("12")}, QStringLiteral("4"));
    }
    // Becomes sale 3, added while no Program is running.
    leaveSaleBeingPrinted(shop);
    // The printer will answer that the job reached the paper, and the next start-up settles the
    // sale on that answer.
    shop.printer.fateAnswer = JobFate::Reached;
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        // By now start() has decided sale 3, so that sale is linked before this one, which becomes
        // sale 4.
        scanAndSettle(program.main(), {QStringLiteral("7")}, QStringLiteral("10"));
    }
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        scanAndSettle(program.main(), {QStringLiteral("12"), QStringLiteral("12")}, QStringLiteral("8"));
    }
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单 WHERE 状态 = '已结算'")).toInt(), 5);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 类别, 单号 FROM 校验链 ORDER BY 序号")),
             QList<QVariantList>({{QStringLiteral("起点"), 0},
                                  {QStringLiteral("销售单"), 1},
                                  {QStringLiteral("销售单"), 2},
                                  {QStringLiteral("销售单"), 3},
                                  {QStringLiteral("销售单"), 4},
                                  {QStringLiteral("销售单"), 5}}));
    auditTheChain(shop, 6);
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 0);
    // The two days are 4 January, from the sale settled at start-up, and the day of the shop's
    // clock.
    QVERIFY2(run.lines.contains(QStringLiteral("业绩: 2 天与校验链中的记录相符")), qPrintable(lines(run)));
}

// A database whose journal holds sales from before the chain: the first new finished record
// starts it, after a record naming the sales before it, which are not checked; 业绩 is held
// against the chain only for the days that have no sale from before it.
void ChainTest::anOlderDatabaseStartsItsChainAtItsFirstNewRecord() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    fillJournal(shop);
    // Sale 6 is unfinished when the chain tables go, so it has no part in the old chain and can be
    // the first record of the new one.
    leaveSaleBeingPrinted(shop);
    for (const QString& statement : {QStringLiteral("DROP TABLE 校验链"), QStringLiteral("DROP TABLE 校验链起点")})
        shop.exec(statement);
    // Puts the new sale on 7 January, a day without sales from before the chain, so that its
    // takings can be checked.
    shop.clock.time = QDateTime(QDate(2026, 1, 7), QTime(9, 0, 0));
    shop.printer.fateAnswer = JobFate::Reached;
    {
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        scanAndSettle(program.main(), {QStringLiteral("7")}, QStringLiteral("5"));
    }
    // Sale 6 is decided in start() and comes first after the new start; sale 7 is the one scanned
    // in the window.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 类别, 单号 FROM 校验链 ORDER BY 序号")),
             QList<QVariantList>(
                 {{QStringLiteral("起点"), 0}, {QStringLiteral("销售单"), 6}, {QStringLiteral("销售单"), 7}}));
    // The highest earlier sale is 5 and not 6, though sale 6 was already in the journal: it
    // finished after the chain began and has to be checked. The other kinds have no records and
    // stand at 0.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 类别, 此前单号 FROM 校验链起点 ORDER BY 类别")),
             QList<QVariantList>({{QStringLiteral("存取款"), 0},
                                  {QStringLiteral("班次"), 0},
                                  {QStringLiteral("退货单"), 0},
                                  {QStringLiteral("销售单"), 5}}));
    auditTheChain(shop, 3);

    // A sale from before the chain is not checked; a sale after its start must be in it.
    shop.exec(QStringLiteral("UPDATE 销售单 SET 合计 = 99 WHERE 单号 = 2"));
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines.first(), QStringLiteral("校验链从之后的记录开始; 早于校验链、没有校验值的: 销售单 1 至 5"));
    QVERIFY2(run.lines.contains(QStringLiteral("检查了 3 条记录 (校验链第 1 至 3 条, 00000000 至 99999999)")),
             qPrintable(lines(run)));
    // Sale 6, of 4 January, was decided on the 7th: the chain's first day is the 4th.
    QVERIFY2(run.lines.contains(QStringLiteral("业绩未核对 (当天有早于校验链的销售): 20260105 20260106")),
             qPrintable(lines(run)));
    // The two days that agree are 4 January with the 5.00 of sale 6 and 7 January with the 2.50 of
    // sale 7.
    QVERIFY2(run.lines.contains(QStringLiteral("业绩: 2 天与校验链中的记录相符")), qPrintable(lines(run)));
    // The counterpart: sale 7 was 2.50 and is in the chain, so the same kind of change now gives
    // status 1.
    shop.exec(QStringLiteral("UPDATE 销售单 SET 合计 = 6 WHERE 单号 = 7"));
    QCOMPARE(salesTool(shop, {QStringLiteral("verify")}).status, 1);
}

void ChainTest::aDatabaseWithoutTheChainIsRefused() {
    TestShop shop;
    fillJournal(shop);
    for (const QString& statement : {QStringLiteral("DROP TABLE 校验链"), QStringLiteral("DROP TABLE 校验链起点")})
        shop.exec(statement);
    // Without the chain tables verify stops at a single line and status 1; it neither creates them
    // nor calls the database intact.
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.lines,
             QStringList{QStringLiteral("这个数据库还没有校验链 (校验链, 校验链起点): 收银程序打开它时会建立")});
    // The tool only reads: the tables are still missing.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单")).toInt(), 5);
}

// A day whose only sale was dropped took nothing, so 业绩 has no row for it: that agrees with
// the chain's records of the day, which come to nothing.
void ChainTest::aDayOfDroppedSalesOnlyAgreesWithNoTakings() {
    TestShop shop;
    {
        Store store;
        store.open(shop.databasePath());
        // A dropped sale of 4.00, the only one in this journal.
        addSale(store, QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)), {{12, QStringLiteral("面包"), 1, 4}}, 4, 0, 0,
                false);
    }
    // Shows that the case is really the one meant: dropping leaves no row in 业绩, not even one of
    // 0.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    const Run run = salesTool(shop, {QStringLiteral("verify")});
    QVERIFY2(run.lines.contains(intact), qPrintable(lines(run)));
    QCOMPARE(run.status, 0);
}

QTEST_MAIN(ChainTest)
#include "tst_chain.moc"
