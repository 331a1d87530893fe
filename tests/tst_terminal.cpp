/*
 * Runs the whole till program against a test shop and checks what a cashier would see: the list of
 * the pending sale, the total, messages, menus, focus and windows. Most tests fill the shop's
 * tables or Config.ini, build a Program on the shop's platform and folder, start it, and then
 * press keys, trigger commands or call ReList. The shop records dialogs and exit statuses, so that
 * a failed start-up can be examined inside the test. Starting deletes the operator's pending
 * lines, so tests that want to see such lines add them after the start. A few helpers read the
 * rows of the list and mark them, to tell a row that was kept from one that was made anew.
 */
#include "app/program.h"
#include "core/money.h"
#include "platform/widgets.h"
#include "support/controlcheck.h"
#include "support/testshop.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"
#include "terminal/pendinglist.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// The row has to exist, because topLevelItem gives null for an index out of range.
QStringList rowTexts(const QTreeWidget* list, int row) {
    QStringList texts;
    for (int column = 0; column < list->columnCount(); ++column)
        texts.append(list->topLevelItem(row)->text(column));
    return texts;
}

QList<QStringList> allRowTexts(const QTreeWidget* list) {
    QList<QStringList> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows.append(rowTexts(list, row));
    return rows;
}

// A mark on each row of the list that only the same row object carries later: an address
// could be taken again by a new row.
constexpr int rowMark = Qt::UserRole + 100;

// The mark is the position the row has at this moment, stored under a role of its own so that it
// does not touch the text shown.
void markRows(QTreeWidget* list) {
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        list->topLevelItem(row)->setData(0, rowMark, row);
}

// Gives the marks in the present order of the rows and leaves out rows added since. With three
// rows marked 0, 1 and 2, taking the middle one away and adding one at the end gives 0, 2.
QList<int> markedRows(const QTreeWidget* list) {
    QList<int> marked;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QVariant mark = list->topLevelItem(row)->data(0, rowMark);
        if (mark.isValid())
            marked.append(mark.toInt());
    }
    return marked;
}

// The window a menu command of the terminal window opened (none: the terminal window), by
// its object name; null when it is not shown.
QWidget* openedWindow(Program& program, const QString& command, const QString& window) {
    // The command is found by its object name and has to exist. Its directly connected slots run
    // before trigger returns, so a window they show is already up when the search below begins.
    if (!command.isEmpty())
        program.main().findChild<QAction*>(command)->trigger();
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        // Being among the top-level widgets is not enough, since Qt lists hidden windows too.
        if (topLevel->objectName() == window && topLevel->isVisible())
            return topLevel;
    }
    return nullptr;
}

} // namespace

class TerminalTest : public QObject {
    Q_OBJECT
private slots:
    void startUpDeletesOnlyTheOperatorsPendingLines();
    void windowOpensEmptyWithZeroTotal();
    void reListShowsThePendingSale_data();
    void reListShowsThePendingSale();
    void reListUpdatesTheRowsInPlace_data();
    void reListUpdatesTheRowsInPlace();
    void missingDatabaseEndsStartUp_data();
    void missingDatabaseEndsStartUp();
    void lockedDatabaseIsReportedAsInUse();
    void startUpOpensTheConfiguredDatabase();
    void anEmptyPathKeyIsFilledWithTheDefault();
    void aDeepProgramFolderOpensItsDefaultDatabase();
    void closingDeletesThePendingLines();
    void aDatabaseFailureOnClosingIsReportedAndTheWindowCloses();
    void aboutSaysHelloWorld();
    void controlsCarryTheirNamesLayoutAndTabOrder_data();
    void controlsCarryTheirNamesLayoutAndTabOrder();
    void labelsReadTheirTextAndTheTotalItsAmount();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void everyWindowIsAFrameNamedByItsTitle_data();
    void everyWindowIsAFrameNamedByItsTitle();
    void resizingMovesNoControl_data();
    void resizingMovesNoControl();
};

void TerminalTest::startUpDeletesOnlyTheOperatorsPendingLines() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    shop.addPendingLine(7, QStringLiteral("Default"), 3);
    shop.addPendingLine(7, QStringLiteral("Other"), 2);
    // Locals are destroyed in reverse order, so the shop, whose platform is handed over here,
    // outlives the program.
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = 'Default'")).toInt(), 0);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = 'Other'")).toInt(), 1);
}

void TerminalTest::windowOpensEmptyWithZeroTotal() {
    TestShop shop;
    // With a line of another operator in the table, an empty list shows that the lines are
    // filtered and not merely that there are none.
    shop.addPendingLine(7, QStringLiteral("Other"), 2);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    QVERIFY(main.isVisible());
    QCOMPARE(main.windowTitle(), QStringLiteral("Corvane"));
    QCOMPARE(ui.bg->topLevelItemCount(), 0);
    QCOMPARE(ui.TotMoney->text(), QStringLiteral("0.00"));
    QCOMPARE(ui.bg->headerItem()->text(0), QStringLiteral("商品编号"));
    QStringList headers;
    for (int c = 0; c < ui.bg->columnCount(); ++c)
        headers << ui.bg->headerItem()->text(c);
    QCOMPARE(headers, QStringList({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                   QStringLiteral("单价"), QStringLiteral("小计")}));
    QCOMPARE(shop.printer.fontFace(), QStringLiteral("华文中宋"));
    // Neither a message nor an exit status was recorded, so the start-up went through without a
    // complaint.
    QVERIFY(shop.dialogs.shown.isEmpty());
    QVERIFY(shop.exit.statuses.isEmpty());
}

void TerminalTest::reListShowsThePendingSale_data() {
    QTest::addColumn<QList<QVariantList>>("articles");
    QTest::addColumn<QList<QVariantList>>("pending");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("total");
    // 3 at 2.50 make 7.50 and 1 at 4.00 makes 4.00, together 11.50. The 5 pieces of the other
    // operator would add 20.00 if they were counted. Numbers are expected with a leading blank.
    QTest::newRow("the operator's lines show with their subtotals, another operator's not")
        << QList<QVariantList>{{7, QStringLiteral("可口可乐 330ml"), 2.5}, {12, QStringLiteral("面包"), 4}}
        << QList<QVariantList>{{7, QStringLiteral("Default"), 3},
                               {12, QStringLiteral("Default"), 1},
                               {12, QStringLiteral("Other"), 5}}
        << QString()
        << QList<QStringList>{{QStringLiteral(" 7"), QStringLiteral("可口可乐 330ml"), QStringLiteral("3"),
                               QStringLiteral("2.50"), QStringLiteral("7.50")},
                              {QStringLiteral(" 12"), QStringLiteral("面包"), QStringLiteral("1"),
                               QStringLiteral("4.00"), QStringLiteral("4.00")}}
        << QStringLiteral("11.50");
    // Two subtotals of 0.125 show as 0.13 each, but the total is 0.25, not 0.26.
    QTest::newRow("the total is the rounded unrounded sum")
        << QList<QVariantList>{{1, QStringLiteral("糖"), 0.125}, {2, QStringLiteral("盐"), 0.0625}}
        << QList<QVariantList>{{1, QStringLiteral("Default"), 1}, {2, QStringLiteral("Default"), 2}} << QString()
        << QList<QStringList>{{QStringLiteral(" 1"), QStringLiteral("糖"), QStringLiteral("1"), QStringLiteral("0.13"),
                               QStringLiteral("0.13")},
                              {QStringLiteral(" 2"), QStringLiteral("盐"), QStringLiteral("2"), QStringLiteral("0.06"),
                               QStringLiteral("0.13")}}
        << QStringLiteral("0.25");
    // The first ReList shows 2 at 2.50, so 5.00. After the update the old total must stand until
    // the second ReList makes it 2 at 3.00, so 6.00.
    QTest::newRow("a name and price changed since the last ReList show at the next")
        << QList<QVariantList>{{7, QStringLiteral("可乐"), 2.5}}
        << QList<QVariantList>{{7, QStringLiteral("Default"), 2}}
        << QStringLiteral("UPDATE 商品 SET 单价 = 3, 商品名 = '百事可乐' WHERE 商品编号 = 7")
        << QList<QStringList>{{QStringLiteral(" 7"), QStringLiteral("百事可乐"), QStringLiteral("2"),
                               QStringLiteral("3.00"), QStringLiteral("6.00")}}
        << QStringLiteral("6.00");
    // No article 99 was ever stored, which looks the same to the list as one deleted meanwhile.
    // Its price counts as 0 and leaves the total at the 2.50 of the other line.
    QTest::newRow("a deleted article shows as (商品已删除) and counts 0")
        << QList<QVariantList>{{7, QStringLiteral("可乐"), 2.5}}
        << QList<QVariantList>{{7, QStringLiteral("Default"), 1}, {99, QStringLiteral("Default"), 2}} << QString()
        << QList<QStringList>{{QStringLiteral(" 7"), QStringLiteral("可乐"), QStringLiteral("1"),
                               QStringLiteral("2.50"), QStringLiteral("2.50")},
                              {QStringLiteral(" 99"), QStringLiteral("(商品已删除)"), QStringLiteral("2"),
                               QStringLiteral("0.00"), QStringLiteral("0.00")}}
        << QStringLiteral("2.50");
}

// The list and the total are rebuilt only by ReList: a change in the database shows at the
// next call, not before.
void TerminalTest::reListShowsThePendingSale() {
    QFETCH(QList<QVariantList>, articles);
    QFETCH(QList<QVariantList>, pending);
    QFETCH(QString, change);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, total);
    TestShop shop;
    for (const QVariantList& article : articles)
        shop.addArticle(article.at(0).toDouble(), article.at(1).toString(), article.at(2).toDouble());
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The lines go in after the start, which would have deleted those of Default.
    for (const QVariantList& line : pending)
        shop.addPendingLine(line.at(0).toDouble(), line.at(1).toString(), line.at(2).toDouble());
    const TerminalControls ui(program.main());
    program.main().ReList();
    if (!change.isEmpty()) {
        const QString before = ui.TotMoney->text();
        shop.exec(change);
        // The database has already changed here, but the window still shows the total of the last
        // ReList.
        QCOMPARE(ui.TotMoney->text(), before);
        program.main().ReList();
    }
    QList<QStringList> shown;
    for (int row = 0; row < ui.bg->topLevelItemCount(); ++row)
        shown.append(rowTexts(ui.bg, row));
    QCOMPARE(shown, rows);
    QCOMPARE(ui.TotMoney->text(), total);
}

void TerminalTest::reListUpdatesTheRowsInPlace_data() {
    QTest::addColumn<QStringList>("changes");
    // The rows before the change that the list still holds after it, in their new order.
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("a line counted up keeps every row")
        << QStringList{QStringLiteral("UPDATE 临时 SET 数量 = 数量 + 1 WHERE 商品编号 = 2")} << QList<int>{0, 1, 2};
    // Article 4 exists from the start but is not pending, so its line is new. Its row carries no
    // mark and does not appear among those kept.
    QTest::newRow("a new line is added after the others")
        << QStringList{QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (4, 'Default', 1)")}
        << QList<int>{0, 1, 2};
    QTest::newRow("a price and a name changed meanwhile show in their rows")
        << QStringList{QStringLiteral("UPDATE 商品 SET 单价 = 9.99 WHERE 商品编号 = 1"),
                       QStringLiteral("UPDATE 商品 SET 商品名 = '黑面包' WHERE 商品编号 = 3")}
        << QList<int>{0, 1, 2};
    // The middle line goes, and the rows marked 0 and 2 close up.
    QTest::newRow("a line deleted elsewhere takes only its row away")
        << QStringList{QStringLiteral("DELETE FROM 临时 WHERE 商品编号 = 2")} << QList<int>{0, 2};
    // Number 1 goes and comes back as a new line with quantity 5. Its old row must not be taken
    // over for it, so just the row marked 1 is left.
    QTest::newRow("the first and the last line deleted, one added")
        << QStringList{QStringLiteral("DELETE FROM 临时 WHERE 商品编号 IN (1, 3)"),
                       QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (1, 'Default', 5)")}
        << QList<int>{1};
    // The line itself stays in 临时, so its row stays too and just its texts change.
    QTest::newRow("an article deleted while pending shows as deleted in its row")
        << QStringList{QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = 1")} << QList<int>{0, 1, 2};
    QTest::newRow("every line deleted empties the list")
        << QStringList{QStringLiteral("DELETE FROM 临时")} << QList<int>{};
    // Article 4 exists, so the operator's name alone keeps this line out of the list.
    QTest::newRow("another operator's new line changes nothing")
        << QStringList{QStringLiteral("INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (4, 'Other', 1)")}
        << QList<int>{0, 1, 2};
}

// After any change of the pending lines the list shows what a list filled afresh from them
// shows, and the rows of the lines that stayed are the same rows as before.
void TerminalTest::reListUpdatesTheRowsInPlace() {
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, kept);
    TestShop shop;
    shop.addArticle(1, QStringLiteral("可乐"), 2.5);
    shop.addArticle(2, QStringLiteral("糖"), 0.125);
    shop.addArticle(3, QStringLiteral("面包"), 4);
    shop.addArticle(4, QStringLiteral("盐"), 1.5);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Each line's quantity equals its number, which makes the rows easy to tell apart: 1 at 2.5, 2
    // at 0.125 and 3 at 4 give a total of 14.75 before any change.
    for (int number : {1, 2, 3})
        shop.addPendingLine(number, QStringLiteral("Default"), number);
    const TerminalControls ui(program.main());
    program.main().ReList();
    QCOMPARE(ui.bg->topLevelItemCount(), 3);
    // Marked after the first ReList has filled the list and before the changes, so that a mark
    // found later proves that the row outlived them.
    markRows(ui.bg);
    for (const QString& change : changes)
        shop.exec(change);
    program.main().ReList();

    // A store of its own, opened read-only, gives the expected lines straight from the database,
    // independent of anything the program may have kept.
    Store store;
    store.open(shop.databasePath(), Store::Access::ReadOnly);
    // An empty list filled once with the same class and the same columns is the standard.
    // Comparing with it catches texts or an order that updating in place left stale.
    QTreeWidget rebuilt;
    setUpReportList(&rebuilt, {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                               QStringLiteral("单价"), QStringLiteral("小计")});
    // The same call that fills the list also gives the total as a number, which moneyText turns
    // into the text the window should show.
    const double total = PendingList(&rebuilt).show(store.pendingLines(QStringLiteral("Default")));
    QCOMPARE(allRowTexts(ui.bg), allRowTexts(&rebuilt));
    QCOMPARE(ui.TotMoney->text(), moneyText(total));
    // Equal texts alone would also pass if the list were cleared and filled again; the marks tell
    // the two apart.
    QCOMPARE(markedRows(ui.bg), kept);
}

void TerminalTest::missingDatabaseEndsStartUp_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFolder");
    // A null array stands for no file at all, which the test tells from an empty one by isNull.
    QTest::newRow("no file at the path") << QByteArray() << false;
    QTest::newRow("a folder at the path") << QByteArray() << true;
    QTest::newRow("garbage bytes") << QByteArray("this is no database at all, just some text") << false;
    // The length is given because the bytes begin with a zero, where a constructor without a
    // length would stop. It is 4 bytes, 15 letters and blanks and a closing zero, 20 in all.
    QTest::newRow("a legacy Jet file") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) << false;
    // An empty literal makes an array that is empty but not null, so a file of 0 bytes is written.
    // SQLite by itself would accept such a file as a new database.
    QTest::newRow("an empty file") << QByteArray("") << false;
}

void TerminalTest::missingDatabaseEndsStartUp() {
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);
    TestShop shop;
    if (shop.onServer())
        QSKIP("what stands at a file's path: tst_server has the server's refusals");
    // The shop comes with a working database, which has to go before anything else can stand at
    // its path.
    QVERIFY(QFile::remove(shop.databasePath()));
    if (asFolder) {
        QVERIFY(QDir(shop.folder()).mkdir(QStringLiteral("数据库.mdb")));
    } else if (!content.isNull()) {
        QFile file(shop.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray before = content;
    Program program(shop.platform, shop.folder());
    QVERIFY(!program.start());
    QCOMPARE(shop.dialogs.shown.size(), 1);
    QVERIFY2(shop.dialogs.shown.first().text.contains(QStringLiteral("数据库")),
             qPrintable(shop.dialogs.shown.first().text));
    QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    // The status is recorded by the shop and does not end the process, so the checks below can
    // still run.
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
    QVERIFY(!program.main().isVisible());
    // SQLite makes a missing file when it opens a path for writing, unless told otherwise. A
    // failed start-up must leave no such file behind.
    if (content.isNull() && !asFolder) {
        QVERIFY(!QFile::exists(shop.databasePath()));
    } else if (!asFolder) {
        // Whatever was in the file has to be there unchanged, byte for byte: it may be something
        // the user still needs.
        QFile file(shop.databasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

// Another program holding the database under an exclusive lock: start-up waits its busy
// timeout and then says the file is in use, not that it is some other database.
void TerminalTest::lockedDatabaseIsReportedAsInUse() {
    TestShop shop;
    if (shop.onServer())
        QSKIP("SQLite's lock on the file: on a server a lock makes the till wait");
    // The lock belongs to the shop's connection and lasts until the ROLLBACK below, throughout the
    // program's start-up.
    shop.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    shop.exec(QStringLiteral("DELETE FROM 临时"));
    Program program(shop.platform, shop.folder());
    QVERIFY(!program.start());
    // Undoes the delete and frees the file before the checks, since a check that fails leaves the
    // test at once.
    shop.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(shop.dialogs.shown.size(), 1);
    const QString text = shop.dialogs.shown.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("无法打开数据库, 数据库正被其他程序使用: ") + shop.databasePath()),
             qPrintable(text));
    QCOMPARE(shop.exit.statuses, QList<int>({1}));
}

void TerminalTest::startUpOpensTheConfiguredDatabase() {
    TestShop shop;
    TestShop branch;
    // The configuration is written in GBK with CRLF line ends, so the path and the Chinese key
    // have to be encoded before they go into the file.
    writeFile(shop.iniPath(),
              gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + branch.databasePath() + QStringLiteral("\r\n")));
    // Both databases get the same line, so whichever one loses it is the one the program opened.
    shop.addPendingLine(7, QStringLiteral("Default"), 1);
    branch.addPendingLine(7, QStringLiteral("Default"), 1);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Start-up emptied the pending sale of the configured database; the default one was not touched.
    QCOMPARE(branch.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 1);

    // This shop has a good database at the default place, but its configuration names a file that
    // does not exist. Start-up has to fail instead of falling back to the default or making the
    // named file.
    TestShop missing;
    writeFile(missing.iniPath(),
              gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + missing.folder() + QStringLiteral("/无.mdb\r\n")));
    Program failing(missing.platform, missing.folder());
    QVERIFY(!failing.start());
    QCOMPARE(missing.exit.statuses, QList<int>({1}));
    QVERIFY(!QFile::exists(missing.folder() + QStringLiteral("/无.mdb")));
}

void TerminalTest::anEmptyPathKeyIsFilledWithTheDefault() {
    TestShop shop;
    if (shop.onServer())
        QSKIP("the default is the file in the program folder, which a shop on a server has not");
    // The key is there but has no value, which is another case than a missing file or key.
    writeFile(shop.iniPath(), gbk(QStringLiteral("[系统设置]\r\n数据库路径=\r\n")));
    shop.addPendingLine(7, QStringLiteral("Default"), 1);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The line added before the start is gone, so the database opened was the default one.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
    // The whole file is compared: the path is filled in after the equals sign, and the section,
    // the key and the line ends stay as they were.
    QCOMPARE(fileBytes(shop.iniPath()),
             gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + shop.databasePath() + QStringLiteral("\r\n")));
}

// The default path is longer than the 143 bytes a value read from Config.ini is cut to.
void TerminalTest::aDeepProgramFolderOpensItsDefaultDatabase() {
    TestShop shop;
    QString folder = shop.folder() + u"/收银"_qs;
    // Filled up by bytes of GBK and not by characters, as the two characters of 收银 take two bytes
    // each. A folder of 50 bytes so far would get 150 letters.
    folder += QString(200 - gbk(folder).size(), u'a');
    QCOMPARE(gbk(folder).size(), 200);
    QVERIFY(QDir().mkpath(folder));
    // At 200 bytes the folder alone is over the limit, so a default path cut to it could not lead
    // to the database.
    const QString database = folder + u"/数据库.mdb"_qs;
    Store::createEmpty(database);
    // The only database the program can open is the one in the deep folder.
    Program program(shop.platform, folder);
    QVERIFY(program.start());
    QVERIFY(shop.dialogs.shown.isEmpty());
    // Using the default needs no configuration, and start-up must not leave one behind when none
    // was there.
    QVERIFY(!QFile::exists(folder + u"/Config.ini"_qs));
}

void TerminalTest::closingDeletesThePendingLines() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Added after the start, so that it is the closing that has to delete it.
    shop.addPendingLine(7, QStringLiteral("Default"), 1);
    shop.addPendingLine(7, QStringLiteral("Other"), 1);
    QVERIFY(program.main().close());
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时 WHERE 操作员 = 'Default'")).toInt(), 0);
    // One line is left in the whole table and none of it is Default's, so the other operator's
    // line survived.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 1);
    QVERIFY(shop.dialogs.shown.isEmpty());
}

// The closing is never refused, also when the delete fails.
void TerminalTest::aDatabaseFailureOnClosingIsReportedAndTheWindowCloses() {
    TestShop shop;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // Dropped while the program is running, so that the start succeeds and the delete on closing
    // is the statement that fails.
    shop.exec(QStringLiteral("DROP TABLE 临时"));
    QVERIFY(program.main().close());
    QVERIFY(!program.main().isVisible());
    // The failure still shows in the exit status, although the window closed, and it is reported
    // in one message rather than repeated.
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    const QStringList messages = shop.dialogs.messageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(shop.missingTableReason(QStringLiteral("临时"))), qPrintable(messages.first()));
}

void TerminalTest::aboutSaysHelloWorld() {
    TestShop shop;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    control<QAction>(program.main(), "关于")->trigger();
    QCOMPARE(shop.dialogs.shown.size(), 1);
    QCOMPARE(shop.dialogs.shown.first().text, QStringLiteral("hello, world"));
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("关于"));
    QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Information);
}

void TerminalTest::controlsCarryTheirNamesLayoutAndTabOrder_data() {
    QTest::addColumn<QString>("configLine");
    QTest::addColumn<QStringList>("menus");
    // Each entry is a menu's title followed by its commands, joined by blanks. The test body
    // builds the same form from the real menu bar, so a changed order shows as well as a missing
    // command.
    const QStringList plainMenus{QStringLiteral("商品 添加 查号 编辑"), QStringLiteral("业绩 显示 打印"),
                                 QStringLiteral("系统 设置 关于")};
    QTest::newRow("without 扩展功能 the window has its three menus") << QString() << plainMenus;
    QTest::newRow("扩展功能=0 is the same") << QStringLiteral("扩展功能=0") << plainMenus;
    // The controls are compared with the same places in all three rows, so an extra menu that
    // pushed them down would be noticed.
    QTest::newRow("扩展功能=1 adds the 收银 menu after them and moves nothing")
        << QStringLiteral("扩展功能=1")
        << plainMenus + QStringList{QStringLiteral("收银 数量 删除行 挂单 取单 退货 优惠 存入 取出 交班 开钱箱")};
}

void TerminalTest::controlsCarryTheirNamesLayoutAndTabOrder() {
    QFETCH(QString, configLine);
    QFETCH(QStringList, menus);
    TestShop shop;
    // The line has to be in Config.ini before the program is made and started, as the menus are
    // built from it.
    if (!configLine.isEmpty())
        shop.addConfigLine(configLine);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    const TerminalControls ui(main);
    // Each entry has a name, a place as x, y, width and height, and a text. Overlaps belong to the
    // expected layout: Label2 runs from 8 to 113 while Text2 already begins at 96.
    compareControls(&main, {
                               {"bg", {0, 0, 465, 209}, QString()},
                               {"Label1", {8, 216, 57, 17}, QStringLiteral("商品编号")},
                               {"Text1", {64, 216, 105, 24}, QString()},
                               {"Label3", {176, 216, 65, 17}, QStringLiteral("合计(元): ")},
                               {"TotMoney", {232, 216, 65, 17}, QStringLiteral("0.00")},
                               {"Command2", {296, 216, 41, 25}, QStringLiteral("取消")},
                               {"Command1", {344, 216, 113, 57}, QStringLiteral("结算")},
                               {"Label2", {8, 248, 105, 17}, QStringLiteral("现金 支票 刷卡")},
                               {"Text2", {96, 248, 49, 24}, QString()},
                               {"Text3", {152, 248, 49, 24}, QString()},
                               {"Text4", {208, 248, 49, 24}, QString()},
                               {"Label4", {264, 248, 73, 17}, QStringLiteral("打印机字体")},
                           });
    // A check that fails inside the helper returns from the helper alone, so the test has to ask
    // whether it failed and stop here itself.
    if (QTest::currentTestFailed())
        return;
    // Leaves a margin of 8 beyond Command1 on both sides: 344 + 113 + 8 = 465 across and 216 + 57
    // + 8 = 281 down. The menu bar is not part of this size.
    QCOMPARE(main.centralWidget()->size(), QSize(465, 281));
    // An edit box has no caption of its own. One label serves the three tender boxes together, so
    // each box needs its own name for a screen reader.
    QCOMPARE(ui.Text1->accessibleName(), QStringLiteral("商品编号"));
    QCOMPARE(ui.Text2->accessibleName(), QStringLiteral("现金"));
    QCOMPARE(ui.Text3->accessibleName(), QStringLiteral("支票"));
    QCOMPARE(ui.Text4->accessibleName(), QStringLiteral("刷卡"));
    QCOMPARE(ui.Label4->font().family(), QStringLiteral("华文中宋"));
    // Read as a fraction, because pointSize gives whole numbers and would lose the .25.
    QCOMPARE(ui.Command1->font().pointSizeF(), 26.25);
    // The window's own face is used by no control, and the menu bar keeps the system's font.
    QCOMPARE(main.font().family(), QStringLiteral("华文琥珀"));
    for (QWidget* control : main.findChildren<QWidget*>()) {
        // A child widget takes over its parent's font unless it is given one, so a control without
        // a font of its own would be caught here. The central widget is left out because it is
        // just the ground the controls stand on.
        if (control != main.centralWidget())
            QVERIFY2(control->font().family() != QStringLiteral("华文琥珀"), qPrintable(control->objectName()));
    }
    QCOMPARE(main.menuBar()->font(), QApplication::font(main.menuBar()));

    QStringList shownMenus;
    for (QAction* menu : main.menuBar()->actions()) {
        QStringList entry{menu->text()};
        for (QAction* command : menu->menu()->actions())
            entry << command->text();
        shownMenus << entry.join(u' ');
    }
    QCOMPARE(shownMenus, menus);

    // The window system gives the focus some time after the window is shown, so this waits for it.
    // The list has it first.
    QTRY_COMPARE(QApplication::focusWidget(), ui.bg);
    // Starting from the list, seven presses of Tab go through the other six controls and come back
    // to it, which shows that the ring is closed.
    QWidget* expectedOrder[] = {ui.Text1, ui.Text2, ui.Text3, ui.Text4, ui.Command1, ui.Command2, ui.bg};
    for (QWidget* next : expectedOrder) {
        // Sent to whatever has the focus now, so that each step goes on from where the last one
        // really ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// A screen reader reads a label's accessible name: the total's must be the amount, with
// its caption reachable as the label that labels it.
void TerminalTest::labelsReadTheirTextAndTheTotalItsAmount() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    auto* entry = main.findChild<QLineEdit*>(QStringLiteral("Text1"));
    entry->setText(QStringLiteral("7"));
    // The number is typed once and Enter pressed three times. Each press counts one more of
    // article 7, and 3 at 2.50 make the 7.50 expected below.
    for (int scan = 0; scan < 3; ++scan)
        QTest::keyClick(entry, Qt::Key_Return);

    auto* total = main.findChild<QLabel*>(QStringLiteral("TotMoney"));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(total);
    // Qt gives null for an object it has no accessible interface for, and the lines below use the
    // pointer directly.
    QVERIFY(reader);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("7.50"));
    QStringList labelledBy;
    // Collects the objects that act as a label of the total. Exactly one is expected, so a second
    // caption would fail the test as well as a missing one.
    for (const auto& [other, relation] : reader->relations(QAccessible::Label))
        labelledBy << other->text(QAccessible::Name);
    QCOMPARE(labelledBy, QStringList{QStringLiteral("合计(元): ")});
    // Goes over all labels of the window, the total included: what is read aloud has to be what is
    // on the screen.
    for (QLabel* label : main.findChildren<QLabel*>())
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
}

// Enter and the keypad's Enter press a focused button as Space does; no button is a default
// button, so Enter in a box still presses none (goods entry and the tender filter show it).
void TerminalTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers main = Qt::NoModifier;
    // Qt reports Enter on the keypad with this modifier and a key code of its own. The test body
    // chooses the key code from the modifier, so the rows need just this one value.
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("Enter presses 结算") << QString() << QStringLiteral("Main") << QStringLiteral("Command1") << main;
    QTest::newRow("keypad Enter presses 结算")
        << QString() << QStringLiteral("Main") << QStringLiteral("Command1") << keypad;
    QTest::newRow("Enter presses the terminal's 取消")
        << QString() << QStringLiteral("Main") << QStringLiteral("Command2") << main;
    // The windows reuse the same object names: Command1 is 结算, 加入 or 修改. The window therefore has
    // to be found first and the button looked up within it.
    QTest::newRow("Enter presses 加入") << QStringLiteral("添加") << QStringLiteral("AddGood")
                                        << QStringLiteral("Command1") << main;
    QTest::newRow("keypad Enter presses the add window's 取消")
        << QStringLiteral("添加") << QStringLiteral("AddGood") << QStringLiteral("Command2") << keypad;
    QTest::newRow("Enter presses 修改") << QStringLiteral("编辑") << QStringLiteral("EditGood")
                                        << QStringLiteral("Command1") << main;
    QTest::newRow("keypad Enter presses 删除")
        << QStringLiteral("编辑") << QStringLiteral("EditGood") << QStringLiteral("Command3") << keypad;
    QTest::newRow("Enter presses the edit window's 取消")
        << QStringLiteral("编辑") << QStringLiteral("EditGood") << QStringLiteral("Command2") << main;
}

void TerminalTest::enterPressesTheFocusedButton() {
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TestShop shop;
    shop.addArticle(5, QStringLiteral("绿茶"), 3);
    // The answer is ready before a command is triggered, for a command that asks which article to
    // work on. It has to be the number of the article stored above, or no window would come up for
    // it.
    shop.dialogs.textAnswers = {QStringLiteral("5")};
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QWidget* shown = openedWindow(program, command, window);
    QVERIFY(shown);
    auto* pressed = shown->findChild<QPushButton*>(button);
    QVERIFY(pressed);
    // A button has to press itself because it has the focus, as there is no default button that
    // would take the key for it.
    pressed->setFocus();
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    // Return and Enter are two different keys to Qt, so handling one of them would leave the other
    // without effect.
    QTest::keyClick(pressed, modifiers & Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return, modifiers);
    // Exactly one click: a key handled both by the button and by the window would count twice and
    // could settle or delete twice.
    QCOMPARE(clicks.size(), 1);
}

void TerminalTest::everyWindowIsAFrameNamedByItsTitle_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    // Without a command nothing is triggered, and the search finds the terminal window that the
    // start has already shown.
    QTest::newRow("the terminal window") << QString() << QStringLiteral("Main") << QStringLiteral("Corvane");
    QTest::newRow("the add window") << QStringLiteral("添加") << QStringLiteral("AddGood")
                                    << QStringLiteral("添加商品");
    QTest::newRow("the edit window") << QStringLiteral("编辑") << QStringLiteral("EditGood")
                                     << QStringLiteral("编辑商品");
    QTest::newRow("the search window") << QStringLiteral("查号") << QStringLiteral("Search") << QStringLiteral("查号");
}

// A screen reader announces a top-level window by the role the toolkit gives it: a window
// (AT-SPI's frame) with its title, not a filler.
void TerminalTest::everyWindowIsAFrameNamedByItsTitle() {
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, title);
    TestShop shop;
    shop.addArticle(5, QStringLiteral("绿茶"), 3);
    // Prepared for a command that asks for an article's number; it matches the one article stored
    // above.
    shop.dialogs.textAnswers = {QStringLiteral("5")};
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QWidget* shown = openedWindow(program, command, window);
    QVERIFY(shown);

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Window);
    QCOMPARE(reader->text(QAccessible::Name), title);
    // The window hangs directly under the application, which is where a screen reader looks for an
    // application's windows.
    QCOMPARE(reader->parent(), QAccessible::queryAccessibleInterface(qApp));
}

// The window is sizable both ways from its opening size; the controls keep their places
// and are cut off by a smaller window.
void TerminalTest::resizingMovesNoControl_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger than its opening size") << QSize(900, 700);
    // Far below the 465 by 281 the controls take up, so no minimum size may hold the window open.
    // Command1, which begins at 344 across and 216 down, then lies wholly outside the visible
    // part.
    QTest::newRow("smaller than its opening size") << QSize(200, 120);
}

void TerminalTest::resizingMovesNoControl() {
    QFETCH(QSize, size);
    TestShop shop;
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    Main& main = program.main();
    auto* settle = main.findChild<QPushButton*>(QStringLiteral("Command1"));
    // The place is relative to the parent widget, so moving the window on the screen does not
    // change it.
    const QRect before = settle->geometry();
    main.resize(size);
    // The window system may carry out the new size later, or refuse it. Waiting for it makes sure
    // the places are compared after the change.
    QTRY_COMPARE(main.size(), size);
    QCOMPARE(settle->geometry(), before);
    // The list keeps its opening size too and does not stretch to fill a larger window.
    QCOMPARE(main.findChild<QTreeWidget*>(QStringLiteral("bg"))->geometry(), QRect(0, 0, 465, 209));
}

// Makes a full QApplication, which the widgets, the focus and the accessibility checks need.
QTEST_MAIN(TerminalTest)
#include "tst_terminal.moc"
