// corvane-backup, the companion tool, as the shop runs it.
#include "backup/backup.h"
#include "backup/sqlitefile.h"
#include "core/datekeys.h"
#include "core/money.h"
#include "sales/salestool.h"
#include "store/store.h"
#include "support/fakeclock.h"
#include "support/recordingprinter.h"
#include "support/testshop.h"
#include "support/textfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

// The build folder comes from the environment. initTestCase skips the tests when it is not set, so
// the path is not built from an empty folder name.
QString buildPath(const QString& name) {
    return qEnvironmentVariable("CORVANE_BUILD_DIR") + u'/' + name;
}

// A status of -1 means the tool did not start, did not end in time or crashed. No exit code of a
// finished tool is negative, so comparing with 0, 1 or 2 then fails.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// Waits up to a minute and reads both streams afterwards, which QProcess has buffered meanwhile.
// Output is taken as UTF-8, since the tests look for Chinese text in it.
ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(buildPath(QStringLiteral("corvane-backup")), arguments);
    ToolRun run;
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

// A file that cannot be opened gives an empty array, which differs from the 32 bytes of a real
// hash.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Sorted, so a list taken before a run can be compared whole with one taken after it. Folders are
// not listed.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The articles and takings of a database, read through a connection of its own.
QString contentsOf(const QString& path) {
    Store store;
    store.open(path);
    QString text;
    // The pattern % matches every name, so this walks the whole catalogue. Two databases with
    // equal text have the same articles in the same order and the same sum of takings.
    for (const Article& article : store.articlesNamedLike(QStringLiteral("%")))
        text += QString::number(article.number) + article.name + QString::number(article.price) + u'\n';
    return text + QString::number(store.takingsSumAll());
}

// A sale of one line. Its note and its line's name carry a marker and enough text that each
// row of 销售单 and of 销售明细 fills a page of its own: one damaged page costs one sale.
SaleRecord saleOf(int number, double price, const QDate& day) {
    // Four digits with leading zeros, so 7 becomes 0007. With a fixed width the marker of sale 2
    // is not also the beginning of that of sale 20, and damagePageHolding finds the right page.
    const QString marker = QStringLiteral("%1").arg(number, 4, 10, QChar(u'0'));
    SaleRecord sale;
    // One minute per number after nine, so sale 4 is made at 09:04 and the times follow the
    // numbers.
    sale.time = QDateTime(day, QTime(9, 0).addSecs(number * 60));
    sale.dayKey = dayKey(day);
    sale.operatorName = QStringLiteral("Default");
    // One piece at the full price. The 3000 characters leave no room for a second such row on a
    // page of 4096 bytes.
    sale.lines = {{double(number), QStringLiteral("line-") + marker + QString(3000, u'x'), 1, price}};
    sale.goodsTotal = price;
    // Paid exactly and in cash, so goods total, cash and the sale's share of the day's takings are
    // the same number unless a test changes them.
    sale.cash = price;
    sale.note = QStringLiteral("note-") + marker + QString(3000, u'y');
    return sale;
}

// Garbage over the page of the file that holds the text.
void damagePageHolding(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Searches the raw bytes, so the row must have been written and its connection closed. The
    // first match counts, which is why the texts carry markers.
    const qsizetype at = file.readAll().indexOf(text);
    QVERIFY2(at >= 0, text.constData());
    // Rounds down to the start of the page: text found at byte 10000 gives 10000 / 4096 = 2 and so
    // byte 8192. A whole page is then overwritten, and its neighbours stay sound.
    QVERIFY(file.seek(at / 4096 * 4096));
    QCOMPARE(file.write(QByteArray(4096, '\x5a')), 4096);
}

// Each sale of the journal as one line: number, state, time, day, total and tenders, job,
// remark and every line.
QStringList journalOf(const QString& path) {
    Store store;
    // Opened for reading alone, so that looking at a file between two steps of a test does not
    // change it.
    store.open(path, Store::Access::ReadOnly);
    QStringList sales;
    // Day keys are eight digits compared as text, so these bounds take in the whole journal, in
    // whatever state its sales are.
    for (const SaleRecord& sale : store.salesOfDays(QStringLiteral("0"), QStringLiteral("99999999"))) {
        QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                           .arg(sale.number)
                           .arg(int(sale.state))
                           .arg(sale.timeText, sale.dayKey)
                           .arg(sale.goodsTotal)
                           .arg(sale.cash)
                           .arg(sale.jobReference, sale.remark);
        // Nine characters of the name are "line-" and the four digits of the marker. That tells
        // the lines apart without thousands of filler characters in a failure message.
        for (const SaleLine& line : sale.lines)
            text += QStringLiteral("|%1,%2,%3,%4")
                        .arg(line.goodsNumber)
                        .arg(line.name.left(9))
                        .arg(line.quantity)
                        .arg(line.price);
        sales << text;
    }
    return sales;
}

// The whole of a sale of saleOf given back in cash, on a day.
ReturnRecord returnOf(Store& store, int saleNumber, const QDate& day) {
    // Reads the sale back from the store, so the sale must already have been begun there; the
    // result is used without a check. The return then matches what the store holds, not what the
    // test meant to write.
    const SaleRecord sale = store.saleReturns(saleNumber)->sale;
    ReturnRecord record;
    record.saleNumber = saleNumber;
    // After closing time and again one minute per number: a return of sale 2 is made at 18:02.
    record.time = QDateTime(day, QTime(18, 0).addSecs(saleNumber * 60));
    record.dayKey = dayKey(day);
    record.operatorName = QStringLiteral("Default");
    // saleOf gives a sale a single line, so returning the first one returns the whole sale.
    const SaleLine& line = sale.lines.first();
    // A name of its own, so that a page of 退货明细 can be told from the sale's line.
    QString name = line.name;
    name.replace(QStringLiteral("line-"), QStringLiteral("back-"));
    // The 1 is the position of the line in its sale, counted from one. Quantity and amount are the
    // line's own, so nothing is left to give back.
    record.lines = {{1, line.goodsNumber, name, line.quantity, line.price, line.subtotal()}};
    // The whole refund is cash. For sale 4 at 14.00, both total and cash are 14.00.
    record.total = record.cash = line.subtotal();
    return record;
}

// Each return as one line: number, sale, state, day, refund, job, remark, every line and what
// it gave back to each tender.
QStringList returnsIn(const QString& path) {
    Store store;
    store.open(path, Store::Access::ReadOnly);
    QStringList returns;
    for (const ReturnRecord& record : store.returnsOfDays(QStringLiteral("0"), QStringLiteral("99999999"))) {
        QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                           .arg(record.number)
                           .arg(record.saleNumber)
                           .arg(int(record.state))
                           .arg(record.dayKey)
                           .arg(record.total)
                           .arg(record.jobReference, record.remark);
        for (const ReturnLine& line : record.lines)
            text += QStringLiteral("|%1,%2,%3,%4")
                        .arg(line.saleLine)
                        .arg(line.goodsNumber)
                        .arg(line.quantity)
                        .arg(line.amount);
        // What went back to each tender is stored in rows of its own, so it is compared too: a
        // return carried over with its total but without these rows would show here.
        for (const TenderAmount& refund : record.refundRows)
            text += QStringLiteral("|%1=%2").arg(refund.name).arg(refund.amount);
        returns << text;
    }
    return returns;
}

// Each shift and each cash movement as one line of its columns as the store reads them.
QStringList shiftsIn(const QString& path) {
    Store store;
    store.open(path, Store::Access::ReadOnly);
    QStringList rows;
    // Numbers start at 1, so asking for those after 0 gives the whole table. The shifts come first
    // and the cash movements after them, each marked with its kind at the start of the row.
    for (const Shift& shift : store.shiftsAfter(0))
        rows << QStringLiteral("班次 %1|%2|%3|%4|%5|%6|%7|%8|%9")
                    .arg(shift.number)
                    .arg(shift.operatorName, shift.startText, shift.endText)
                    .arg(int(shift.state))
                    .arg(shift.openingFloat)
                    .arg(shift.expectedCash)
                    .arg(shift.countedCash)
                    .arg(shift.lastSale);
    for (const CashMovement& movement : store.cashMovementsAfter(0))
        rows << QStringLiteral("存取款 %1|%2|%3|%4|%5|%6")
                    .arg(movement.number)
                    .arg(movement.shiftNumber)
                    .arg(cashMovementKindText(movement.kind))
                    .arg(movement.amount)
                    .arg(int(movement.state))
                    .arg(movement.jobReference);
    return rows;
}

// What `corvane-sales verify` says against the shop's journal chain; empty when it holds.
QString chainVerdict(TestShop& shop) {
    QString told;
    QTextStream out(&told);
    RecordingPrinter printer;
    FakeClock clock;
    // Runs inside the test process, not as a program, with both of its streams going into the same
    // string, so a failed check brings its own explanation into the test's message.
    SalesTool tool{shop.folder(), printer, clock, out, out};
    return tool.run({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("verify")}) == 0 ? QString() : told;
}

QMap<QString, double> takingsOf(const QString& path) {
    Store store;
    store.open(path, Store::Access::ReadOnly);
    return store.takingsByDay();
}

} // namespace

// Most tests here follow one pattern: fill a shop, copy it, change the database, run the tool as a
// separate process, and compare what lies on disk with what was there before. The test's own
// stores are closed before the tool restores over their file.
class BackupToolTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void copyKilledAtAnyMomentLeavesNoFileUnderAFinalName();
    void restoreRoundTripGivesTheOriginalRows();
    void refusalsChangeNothing();
    void restoreIsRefusedWhileATillHoldsTheDatabase();
    void findsTheDatabaseThroughConfigIniWithoutWritingIt();
    void restoreCarriesOverTheSalesMadeAfterTheCopy();
    void restoreReadsTheReplacedFileAsItsLastCommitLeftIt();
    void restoreCarriesOverTheReturnsMadeAfterTheCopy();
    void restoreLeavesOutTheReturnsOfASaleItCannotCarry();
    void restoreCarriesOverTheShiftsAndTheDrawersCash();
    void restoreCarriesNoReturnWithoutItsLines_data();
    void restoreCarriesNoReturnWithoutItsLines();
    void aHeldSaleOfTheCopyFollowsTheOutcomeCarriedOver_data();
    void aHeldSaleOfTheCopyFollowsTheOutcomeCarriedOver();
    void restoreAsksForForceBeforeTakingsAreLost_data();
    void restoreAsksForForceBeforeTakingsAreLost();
    void restoreRemovesWhatKilledRestoresLeft();
    void twoCashiersOfOneGroupShareTheBackupFolder();
};

// Qt Test runs this before the others, and a skip here skips them as well.
void BackupToolTest::initTestCase() {
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
}

// Each round starts `now` and kills it (SIGKILL) at a later moment: before the partial copy
// appears, while it grows, once it is complete and being checked, and later.
void BackupToolTest::copyKilledAtAnyMomentLeavesNoFileUnderAFinalName() {
    TestShop shop;
    // Enough rows to make the copy take a while; with a small file the tool would be done before
    // the later moments could be caught.
    shop.addArticles(60000);
    const qint64 size = QFileInfo(shop.databasePath()).size();
    const QString folder = backupFolderOf(shop.databasePath());
    // The tool goes by the machine's date, not by a test clock, so the expected name does too.
    const QString finalPath = dailyCopyPath(shop.databasePath(), QDate::currentDate());
    // -1 means that no partial copy is there, as opposed to one that exists and is still empty,
    // which gives 0. The folder may not exist yet either, and that also gives -1.
    auto partialSize = [&] {
        const QStringList partials = namesIn(folder).filter(QStringLiteral(".partial-"));
        return partials.isEmpty() ? qint64(-1) : QFileInfo(QDir(folder).filePath(partials.last())).size();
    };
    // Each entry is asked again and again until it says yes. The last two keep a count inside
    // themselves, so they hold for the 4th and the 11th poll after the partial copy has reached
    // full size, when its check is under way or over.
    const QList<std::function<bool()>> moments = {
        [] { return true; },
        [&] { return partialSize() >= 0; },
        [&] { return partialSize() >= size / 3; },
        [&] { return partialSize() >= size; },
        [&, polls = 0]() mutable { return partialSize() >= size && ++polls > 3; },
        [&, polls = 0]() mutable { return partialSize() >= size && ++polls > 10; },
    };
    for (const std::function<bool()>& moment : moments) {
        // Each round starts from an empty folder. A partial copy left by the round before would
        // otherwise satisfy the next moment at once, before the new process had done anything.
        for (const QString& name : namesIn(folder))
            QFile::remove(QDir(folder).filePath(name));
        QProcess tool;
        tool.start(buildPath(QStringLiteral("corvane-backup")),
                   {QStringLiteral("--db"), shop.databasePath(), QStringLiteral("now")});
        QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));
        // The tool may be done before the moment is seen. The wait then ends as well, and the
        // round checks a finished copy instead of a killed one.
        QVERIFY(QTest::qWaitFor([&] { return moment() || tool.state() == QProcess::NotRunning; }, 20000));
        if (tool.state() != QProcess::NotRunning) {
            // SIGKILL cannot be caught, so the tool gets no chance to clean up. What is on disk is
            // what it had done so far, as in a power cut to the process.
            tool.kill();
            QVERIFY(tool.waitForFinished(10000));
        }
        // A file under a final name is a complete, sound copy.
        const QStringList finals = namesIn(folder).filter(QRegularExpression(QStringLiteral("\\.mdb$")));
        // Either no final name or just today's. Both are right, since the kill may come before or
        // after the copy gets its name.
        QVERIFY2(finals.isEmpty() || finals == QStringList{QFileInfo(finalPath).fileName()},
                 qPrintable(finals.join(u' ')));
        if (!finals.isEmpty())
            QCOMPARE(checkDatabaseFile(finalPath, CheckDepth::Full), QStringLiteral("ok"));
    }
    // The next copy clears what the killed ones left and is complete.
    QFile::remove(finalPath);
    // Planted by hand, because the kills above may have left no partial file. Its number belongs
    // to no process, so the next run has to clear it away.
    writeFile(finalPath + QStringLiteral(".partial-999999999"), "left by a process that is gone");
    QCOMPARE(runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("now")}).status, 0);
    QCOMPARE(namesIn(folder), QStringList{QFileInfo(finalPath).fileName()});
    QCOMPARE(contentsOf(finalPath), contentsOf(shop.databasePath()));
}

void BackupToolTest::restoreRoundTripGivesTheOriginalRows() {
    TestShop shop;
    shop.addArticles(500);
    shop.addTakings(QStringLiteral("20261221"), 120.5);
    // Taken before the copy is made, as the state the restore must bring back.
    const QString original = contentsOf(shop.databasePath());
    const ToolRun made = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("now")});
    QCOMPARE(made.status, 0);
    const QString copy = dailyCopyPath(shop.databasePath(), QDate::currentDate());
    QVERIFY2(made.out.contains(copy), qPrintable(made.out));

    const ToolRun listed = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("list")});
    QCOMPARE(listed.status, 0);
    QVERIFY2(listed.out.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ")),
             qPrintable(listed.out));
    // The list gives the result of a check beside the name, here that the copy is sound.
    QVERIFY2(listed.out.contains(QStringLiteral("完好  ") + QFileInfo(copy).fileName()), qPrintable(listed.out));

    // The catalogue is the copy's again; the changes since stay in the kept file.
    shop.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 > 10"));
    const QString changed = contentsOf(shop.databasePath());
    // A journal left by a till that died belongs to the file it came from.
    writeFile(shop.databasePath() + QStringLiteral("-journal"), QByteArray());
    // A mode narrower than usual, to show that the restored file takes over the mode of the one it
    // replaces and not that of the copy.
    QVERIFY(QFile::setPermissions(shop.databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QFileDevice::Permissions mode = QFileInfo(shop.databasePath()).permissions();

    const ToolRun restored =
        runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), QFileInfo(copy).fileName()});
    QCOMPARE(restored.status, 0);
    QCOMPARE(contentsOf(shop.databasePath()), original);
    QCOMPARE(QFileInfo(shop.databasePath()).permissions(), mode);
    // The replaced database stays beside the new one under a name with date and time. The pattern
    // ends in .mdb so that its journal is not counted.
    const QStringList kept =
        namesIn(shop.folder()).filter(QRegularExpression(QStringLiteral("^数据库-恢复前-\\d{8}-\\d{6}\\.mdb$")));
    QCOMPARE(kept.size(), 1);
    QVERIFY2(restored.out.contains(kept.first()), qPrintable(restored.out));
    // The journal has moved along with the file it belongs to. Left beside the restored database,
    // it would be taken for that one's journal.
    QVERIFY(!QFileInfo::exists(shop.databasePath() + QStringLiteral("-journal")));
    QVERIFY(QFileInfo::exists(QDir(shop.folder()).filePath(kept.first()) + QStringLiteral("-journal")));
    QCOMPARE(contentsOf(QDir(shop.folder()).filePath(kept.first())), changed);
}

void BackupToolTest::refusalsChangeNothing() {
    TestShop shop;
    shop.addArticles(500);
    const QString copy = makeDayCopy(shop.databasePath(), QDate(2026, 12, 20));
    QFile damaged(copy);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    // Two pages' worth of garbage in the middle: the header stays intact, so the copy looks like a
    // database until it is really checked.
    QVERIFY(damaged.seek(damaged.size() / 2));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();
    writeFile(shop.folder() + QStringLiteral("/not-a-database.mdb"), "hello");
    const QByteArray before = fileHash(shop.databasePath());
    const QStringList namesBefore = namesIn(shop.folder());

    // A damaged copy, a file that is no database, and a file that does not exist. Each must be
    // turned down before anything is moved.
    const QList<QStringList> refused = {
        {QStringLiteral("restore"), copy},
        {QStringLiteral("restore"), shop.folder() + QStringLiteral("/not-a-database.mdb")},
        {QStringLiteral("restore"), shop.folder() + QStringLiteral("/missing.mdb")},
    };
    for (const QStringList& arguments : refused) {
        const ToolRun run = runTool(QStringList{QStringLiteral("--db"), shop.databasePath()} + arguments);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("错误: ")), qPrintable(run.err));
    }
    const ToolRun wrongUse = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore")});
    // A missing argument is wrong use and gives 2 with the usage text, while a refused restore
    // gives 1 with an error.
    QCOMPARE(wrongUse.status, 2);
    QVERIFY2(wrongUse.err.startsWith(QStringLiteral("用法: corvane-backup")), qPrintable(wrongUse.err));
    // Compared after all four runs: the bytes of the database are the same and no file has been
    // added beside it, neither a kept one nor a half-made one.
    QCOMPARE(fileHash(shop.databasePath()), before);
    QCOMPARE(namesIn(shop.folder()), namesBefore);
}

void BackupToolTest::restoreIsRefusedWhileATillHoldsTheDatabase() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    const QString copy = makeDayCopy(shop.databasePath(), QDate(2026, 12, 20));
    QProcess till;
    // A separate process that works on this shop's database as a till does. It is looked for
    // beside the test program, not in the build folder's root.
    till.start(QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop"), {shop.folder()});
    QVERIFY2(till.waitForStarted(), qPrintable(till.errorString()));
    QByteArray output;
    // Waits until the other process has really settled something, so it surely has the database in
    // use. The output is gathered up, because the line may arrive in pieces.
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += till.readAllStandardOutput();
            return output.contains("settled\n");
        },
        30000));

    const ToolRun refused = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("收银程序正在使用数据库")), qPrintable(refused.err));
    // Refused before the first change: the database has not been set aside under a new name.
    QVERIFY(namesIn(shop.folder()).filter(QStringLiteral("恢复前")).isEmpty());

    // A killed process gives up its hold on the file without any cleaning up, so the same restore
    // goes through right afterwards.
    till.kill();
    QVERIFY(till.waitForFinished(10000));
    QCOMPARE(runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy}).status, 0);
    // Counts databases and leaves out a journal that the killed till may have left to be moved
    // along.
    QCOMPARE(namesIn(shop.folder()).filter(QRegularExpression(QStringLiteral("恢复前.*\\.mdb$"))).size(), 1);
}

// The tool in a program folder of its own, as the till's folder holds it.
void BackupToolTest::findsTheDatabaseThroughConfigIniWithoutWritingIt() {
    TestShop shop;
    const QString tool = shop.folder() + QStringLiteral("/corvane-backup");
    // The copy keeps the execute permission of the original. From this place the tool has to find
    // the shop by its own folder, as no --db is given.
    QVERIFY(QFile::copy(buildPath(QStringLiteral("corvane-backup")), tool));
    auto run = [&] {
        QProcess process;
        process.start(tool, {QStringLiteral("now")});
        return process.waitForFinished(60000) && process.exitCode() == 0;
    };
    // Without the file the tool falls back to the database in its own folder. Checked before and
    // after, since reading settings must not create them.
    QVERIFY(!QFileInfo::exists(shop.iniPath()));
    QVERIFY(run());
    QVERIFY(!QFileInfo::exists(shop.iniPath()));
    QVERIFY(QFileInfo::exists(dailyCopyPath(shop.databasePath(), QDate::currentDate())));

    QDir().mkpath(shop.folder() + QStringLiteral("/其他"));
    const QString other = shop.folder() + QStringLiteral("/其他/店.mdb");
    QVERIFY(QFile::copy(shop.databasePath(), other));
    // The settings are in GBK with Windows line ends, and the path itself has Chinese characters,
    // so a tool reading them as UTF-8 would not find the database.
    const QByteArray ini =
        gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + other + QStringLiteral("\r\n商店名称=\r\n"));
    writeFile(shop.iniPath(), ini);
    QVERIFY(run());
    QVERIFY(QFileInfo::exists(dailyCopyPath(other, QDate::currentDate())));
    // Compared byte by byte: the tool neither rewrote the file nor changed its encoding or the
    // empty shop name.
    QCOMPARE(fileBytes(shop.iniPath()), ini);
}

// Sales made on a damaged file after the copy: those that can be read are carried into the
// restored database with their takings, the others are named.
void BackupToolTest::restoreCarriesOverTheSalesMadeAfterTheCopy() {
    TestShop shop;
    const QDate monday(2026, 12, 21);
    const QDate tuesday = monday.addDays(1);
    QString copy;
    double lostTakings = 0;
    {
        Store store;
        store.open(shop.databasePath());
        // Sales 1 to 3, of 11, 12 and 13, are settled before the copy, so the restore must not add
        // them a second time.
        for (int number = 1; number <= 3; ++number)
            store.settleSale(store.beginSale(saleOf(number, 10 + number, monday)), QStringLiteral("recorded/1"),
                             QString());
        // Being printed while the copy is made; settled in the file after it.
        const int printing = store.beginSale(saleOf(4, 14, monday));
        copy = makeDayCopy(shop.databasePath(), monday);
        store.settleSale(printing, QStringLiteral("recorded/4"), QString());
        for (int number = 5; number <= 40; ++number) {
            // Sales up to 19 fall on Monday and the rest on Tuesday, so takings have to be carried
            // to two days. The 121.03 of sale 5 brings in an amount that is no multiple of 0.50.
            const int sale =
                store.beginSale(saleOf(number, number == 5 ? 121.03 : number * 1.5, number < 20 ? monday : tuesday));
            // Three endings are mixed: 7 is dropped and adds no takings, 40 is left being printed,
            // and the others are settled.
            if (number == 7)
                store.dropSale(sale, QStringLiteral("打印失败: 打印机出错"));
            else if (number != 40)
                store.settleSale(sale, QStringLiteral("recorded/") + QString::number(number), QString());
        }
        // The two sales damaged below, 20 and 30, at 30.00 and 45.00: 75.00 in all, both on
        // Tuesday.
        lostTakings = 20 * 1.5 + 30 * 1.5;
    }
    QStringList expected = journalOf(shop.databasePath());
    // Sale 30 stands at index 29 and sale 20 at index 19. The higher one goes first, or the other
    // would have moved by one. The list itself was read before the damage.
    expected.removeAt(29);
    expected.removeAt(19);
    // Hits the page with the sale itself, so nothing about number 20 can be told.
    damagePageHolding(shop.databasePath(), "note-0020");
    // Hits the page with the line of sale 30. The sale's own row can still be read, which is why
    // the tool can name its total below.
    damagePageHolding(shop.databasePath(), "line-0030");
    // Taken after the damage, as the state in which the kept file must be found.
    const QByteArray damaged = fileHash(shop.databasePath());

    const ToolRun restored = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    QCOMPARE(journalOf(shop.databasePath()), expected);
    QMap<QString, double> takings;
    {
        Store store;
        store.open(shop.databasePath(), Store::Access::ReadOnly);
        // Adds up the takings from the restored journal: the settled sales count, the dropped one
        // and the one being printed do not. The table of takings must come to the same for each
        // day.
        for (const SaleRecord& sale : store.salesOfDays(QStringLiteral("0"), QStringLiteral("99999999")))
            if (sale.state == SaleState::Settled)
                takings[sale.dayKey] += sale.goodsTotal;
    }
    const QMap<QString, double> restoredTakings = takingsOf(shop.databasePath());
    QCOMPARE(restoredTakings.keys(), takings.keys());
    // Compared as money text, since sums of doubles made in a different order may differ in their
    // last bits.
    for (const QString& day : takings.keys())
        QCOMPARE(moneyText(restoredTakings.value(day)), moneyText(takings.value(day)));
    const QStringList out = restored.out.split(u'\n');
    // That is sale 40: it is carried over undecided and left for the till to settle or drop.
    QVERIFY2(out.contains(QStringLiteral("其中 1 张还在打印中, 收银程序下次启动时处理。")), qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("读不出来、没有补入的销售单 2 张:")), qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("  单号 20: 读不出来")), qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("  单号 30: 合计 45.00 元, 明细读不出来")), qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("  20261222: ") + moneyText(lostTakings) + QStringLiteral(" 元")),
             qPrintable(restored.out));
    // 16 sales from 4 to 19, 9 from 21 to 29 and 10 from 31 to 40 make 35. The dropped sale 7 and
    // the unfinished 40 are among them; 20 and 30 interrupt the ranges.
    QVERIFY2(restored.out.contains(QRegularExpression(QStringLiteral(
                 "\n补入备份之后的销售单 35 张 \\(单号 4-19, 21-29, 31-40\\), 业绩增加 \\d+\\.\\d\\d 元。\n"))),
             qPrintable(restored.out));
    // The damaged file is kept as it was found.
    const QStringList kept =
        namesIn(shop.folder()).filter(QRegularExpression(QStringLiteral("^数据库-恢复前-\\d{8}-\\d{6}\\.mdb$")));
    QCOMPARE(kept.size(), 1);
    QCOMPARE(fileHash(QDir(shop.folder()).filePath(kept.first())), damaged);
}

void BackupToolTest::aHeldSaleOfTheCopyFollowsTheOutcomeCarriedOver_data() {
    QTest::addColumn<bool>("settled");
    // The held lines expected afterwards, each as number of the held sale, article and quantity.
    QTest::addColumn<QList<QVariantList>>("held");
    QTest::newRow("settled since the copy: its lines were paid, the held sale goes") << true << QList<QVariantList>{};
    QTest::newRow("dropped since the copy: the held sale is an ordinary one")
        << false << QList<QVariantList>{{1, 7, 2}};
}

// The copy holds a sale being printed and the held sale a start-up made of its lines, waiting
// on it; the replaced file has decided the sale since. The restored file takes the outcome, and
// its held sale follows it as at the till.
void BackupToolTest::aHeldSaleOfTheCopyFollowsTheOutcomeCarriedOver() {
    QFETCH(bool, settled);
    QFETCH(QList<QVariantList>, held);
    TestShop shop;
    const QDate monday(2026, 12, 21);
    QString copy;
    {
        Store store;
        store.open(shop.databasePath());
        // The sale under way when the copy is made. Its number ties the held sale below to it.
        const int printing = store.beginSale(saleOf(7, 5, monday));
        shop.addPendingLine(7, QStringLiteral("Default"), 2);
        // Passing the number of the sale being printed makes the held sale wait for its outcome;
        // until then it is not known whether these goods have been paid for.
        QVERIFY(store.holdPendingSale(QStringLiteral("Default"), QDateTime(monday, QTime(9, 30)), 5,
                                      QStringLiteral("中断"), printing));
        copy = makeDayCopy(shop.databasePath(), monday);
        // Decided after the copy, so just the replaced file knows how the sale ended.
        if (settled)
            store.settleSale(printing, QStringLiteral("recorded/1"), QString());
        else
            store.dropSale(printing, QStringLiteral("打印失败: 打印机出错"));
    }

    const ToolRun restored = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    shop.reconnect();
    QCOMPARE(shop.value(QStringLiteral("SELECT 状态 FROM 销售单")).toString(),
             settled ? QStringLiteral("已结算") : QStringLiteral("已作废"));
    // The join reads held sale and lines together: nothing is left when the sale was settled, and
    // when it was dropped the two pieces of article 7 are still there.
    QCOMPARE(shop.rows(QStringLiteral("SELECT h.挂单号, d.商品编号, d.数量 FROM 挂单 h JOIN 挂单明细 d ON d.挂单号 = "
                                      "h.挂单号")),
             held);
    // In both cases nothing waits any longer, as the sale it waited for has been decided.
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 挂单待定")).toInt(), 0);
    // A settled sale brings its 5.00 to the day. For a dropped one the map gives 0, whether the
    // day has a row or not.
    QCOMPARE(takingsOf(shop.databasePath()).value(QStringLiteral("20261221")), settled ? 5.0 : 0.0);
}

// A till that died in the middle of a transaction left the file with pages of it written and
// the journal of what they held before: the sales carried are those of the last commit.
void BackupToolTest::restoreReadsTheReplacedFileAsItsLastCommitLeftIt() {
    TestShop shop;
    const QDate day(2026, 12, 22);
    // Copied before the first sale, so all three sales must come from the replaced file.
    const QString copy = makeDayCopy(shop.databasePath(), day);
    {
        Store store;
        store.open(shop.databasePath());
        // 2.50, 5.00 and 7.50, together the 15.00 expected in the message and in the takings.
        for (const int number : {1, 2, 3})
            store.settleSale(store.beginSale(saleOf(number, number * 2.5, day)), QStringLiteral("recorded/1"),
                             QString());
    }
    const QByteArray committed = fileBytes(shop.databasePath());
    // The half-written state is rebuilt in a folder of its own, while the shop's file is rolled
    // back and serves as the reference.
    QTemporaryDir other;
    const QString database = other.filePath(QStringLiteral("数据库.mdb"));
    {
        QSqlDatabase dying = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dying"));
        dying.setDatabaseName(shop.databasePath());
        QVERIFY(dying.open());
        QSqlQuery query(dying);
        // A cache too small for the change: its pages go to the file before the commit.
        QVERIFY(query.exec(QStringLiteral("PRAGMA cache_size = 1")));
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        // Empties the journal and sets the takings to zero without a commit. A restore that read
        // the file as it lies there would find no sales to carry.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM 销售明细")));
        QVERIFY(query.exec(QStringLiteral("DELETE FROM 销售单")));
        QVERIFY(query.exec(QStringLiteral("UPDATE 业绩 SET 销售额 = 0")));
        // Proves that uncommitted pages have reached the file. Without that the copies below would
        // be of a sound file, and the test would show nothing.
        QVERIFY(fileBytes(shop.databasePath()) != committed);
        // File and journal are copied while the transaction is still open, under names that match,
        // because SQLite finds a journal by the name of its database.
        QVERIFY(QFile::copy(shop.databasePath(), database));
        QVERIFY(QFile::copy(shop.databasePath() + QStringLiteral("-journal"), database + QStringLiteral("-journal")));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        // Lets go of the statement, so that the connection can be closed and removed.
        query = QSqlQuery();
        dying.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dying"));
    const QByteArray halfWritten = fileBytes(database);
    const QByteArray journal = fileBytes(database + QStringLiteral("-journal"));

    const ToolRun restored = runTool({QStringLiteral("--db"), database, QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    // The sales and the 15.00 are back, so the tool took the journal into account when it read the
    // file.
    QVERIFY2(restored.out.contains(QStringLiteral("补入备份之后的销售单 3 张 (单号 1-3), 业绩增加 15.00 元。")),
             qPrintable(restored.out));
    QCOMPARE(journalOf(database), journalOf(shop.databasePath()));
    QCOMPARE(moneyText(takingsOf(database).value(dayKey(day))), QStringLiteral("15.00"));
    // The file replaced and its journal are kept as they were found.
    const QStringList kept = namesIn(other.path()).filter(QRegularExpression(QStringLiteral("恢复前.*\\.mdb$")));
    QCOMPARE(kept.size(), 1);
    // Reading the last commit must not be done by rolling back the file itself: file and journal
    // are still, byte for byte, what the dead till left.
    QCOMPARE(fileBytes(other.filePath(kept.first())), halfWritten);
    QCOMPARE(fileBytes(other.filePath(kept.first()) + QStringLiteral("-journal")), journal);
}

// Returns made on the file after the copy go into the restored copy with the sales: each one
// numbered after the copy's last with its lines, and the outcome of one the copy holds as
// being printed; their days' takings lowered by the settled ones, the chain intact.
void BackupToolTest::restoreCarriesOverTheReturnsMadeAfterTheCopy() {
    TestShop shop;
    const QDate monday(2026, 12, 21);
    const QDate tuesday = monday.addDays(1);
    QString copy;
    {
        Store store;
        store.open(shop.databasePath());
        // Monday starts with sales of 11, 12 and 13, so its takings are 36.00 when the copy is
        // made.
        for (int number = 1; number <= 3; ++number)
            store.settleSale(store.beginSale(saleOf(number, 10 + number, monday)), QStringLiteral("recorded/1"),
                             QString());
        // Being printed while the copy is made; settled in the file after it.
        const int printing = *store.beginReturn(returnOf(store, 1, monday), store.saleReturns(1)->soFar);
        copy = makeDayCopy(shop.databasePath(), monday);
        // Takes 11.00 off Monday, in the replaced file alone. The restore has to bring both the
        // outcome and the lower takings.
        store.settleReturn(printing, QStringLiteral("recorded/2"), QString());
        store.settleSale(store.beginSale(saleOf(4, 14, tuesday)), QStringLiteral("recorded/3"), QString());
        // Its takings are what was due.
        SaleRecord discounted = saleOf(5, 15, tuesday);
        // 15 less 2 of discount makes 13 due. With the 14 of sale 4 the takings grow by 27.00,
        // where the goods totals would give 29.00.
        discounted.discount = 2;
        discounted.cash = 13;
        store.settleSale(store.beginSale(discounted), QStringLiteral("recorded/5"), QString());
        store.settleReturn(*store.beginReturn(returnOf(store, 2, tuesday), store.saleReturns(2)->soFar),
                           QStringLiteral("recorded/4"), QString());
        // A dropped return is carried over as well, but it gives nothing back and leaves the
        // takings as they are.
        store.dropReturn(*store.beginReturn(returnOf(store, 3, tuesday), store.saleReturns(3)->soFar),
                         QStringLiteral("打印失败: 打印机出错"));
        // Left being printed: the return goes over undecided, and its 14.00 is not taken off.
        store.beginReturn(returnOf(store, 4, tuesday), store.saleReturns(4)->soFar);
    }
    const QStringList returns = returnsIn(shop.databasePath());
    const QMap<QString, double> takings = takingsOf(shop.databasePath());
    QCOMPARE(returns.size(), 4);

    const ToolRun restored = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    QCOMPARE(returnsIn(shop.databasePath()), returns);
    const QMap<QString, double> restoredTakings = takingsOf(shop.databasePath());
    QCOMPARE(restoredTakings.keys(), takings.keys());
    for (const QString& day : takings.keys())
        QCOMPARE(moneyText(restoredTakings.value(day)), moneyText(takings.value(day)));
    const QStringList out = restored.out.split(u'\n');
    // 14.00 for sale 4 and 13.00 for the discounted sale 5.
    QVERIFY2(out.contains(QStringLiteral("补入备份之后的销售单 2 张 (单号 4-5), 业绩增加 27.00 元。")),
             qPrintable(restored.out));
    // 11.00 for return 1 and 12.00 for return 2. Returns 3 and 4 are counted among the four but
    // take nothing off.
    QVERIFY2(out.contains(QStringLiteral("补入备份之后的退货单 4 张 (退货号 1-4), 业绩减少 23.00 元。")),
             qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("其中 1 张退货单还在打印中, 收银程序下次启动时处理。")),
             qPrintable(restored.out));
    // Carried sales and returns have to be chained in the restored file too; the check of the
    // chain would report a gap.
    const QString verified = chainVerdict(shop);
    QVERIFY2(verified.isEmpty(), qPrintable(verified));
}

// The shifts and the drawer's cash movements made or finished after the copy go into the restored
// copy: a shift the copy holds open takes its handover, a movement it holds being printed its
// outcome, the newer ones come as they stand; the finished ones are chained.
void BackupToolTest::restoreCarriesOverTheShiftsAndTheDrawersCash() {
    TestShop shop;
    const QDate monday(2026, 12, 21);
    QString copy;
    {
        Store store;
        store.open(shop.databasePath());
        // The first shift opens with 100 in the drawer and is still open in the copy.
        const int shift = *store.openShift(QStringLiteral("Default"), QDateTime(monday, QTime(8, 0)), 100);
        CashMovement movement;
        movement.shiftNumber = shift;
        movement.time = QDateTime(monday, QTime(8, 30));
        movement.dayKey = dayKey(monday);
        movement.operatorName = QStringLiteral("Default");
        movement.amount = 20;
        movement.reason = QStringLiteral("找零备用");
        // Movement 1 is finished before the copy, so it must not be among those carried over.
        store.settleCashMovement(*store.beginCashMovement(movement), QStringLiteral("recorded/1"), QString());
        movement.kind = CashMovementKind::Out;
        // Movement 2 is in the copy as being printed; its outcome comes afterwards. The same
        // record is used again with another kind, so the other fields stay as set above.
        const int printing = *store.beginCashMovement(movement);
        copy = makeDayCopy(shop.databasePath(), monday);
        store.settleCashMovement(printing, QStringLiteral("recorded/2"), QString());
        store.settleSale(store.beginSale(saleOf(1, 11, monday)), QStringLiteral("recorded/3"), QString());
        movement.kind = CashMovementKind::DrawerOpened;
        // Opening the drawer moves no money, so the amount left from the movement before has to be
        // cleared.
        movement.amount = 0;
        store.settleCashMovement(*store.beginCashMovement(movement), QStringLiteral("recorded/4"), QString());
        Shift handover = *store.shift(shift);
        handover.endText = QStringLiteral("2026-12-21 18:00:00");
        handover.dayKey = dayKey(monday);
        // 100 to begin with and 11 from the sale, while the two movements of 20 cancel out. 110.50
        // counted leaves a difference of -0.50.
        handover.expectedCash = 111;
        handover.countedCash = 110.5;
        handover.difference = -0.5;
        // A handover takes two steps, as a sale does: begun with its figures, then settled when
        // its slip is out.
        QVERIFY(store.beginHandover(handover));
        store.settleHandover(shift, QStringLiteral("recorded/5"), QString());
        // A second shift, which the copy knows nothing of and which is still open when the restore
        // comes.
        store.openShift(QStringLiteral("二号机"), QDateTime(monday, QTime(18, 5)), 50);
    }
    const QStringList before = shiftsIn(shop.databasePath());
    // Two shifts and three cash movements.
    QCOMPARE(before.size(), 5);

    const ToolRun restored = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    QCOMPARE(shiftsIn(shop.databasePath()), before);
    const QStringList out = restored.out.split(u'\n');
    // Both shifts count: 1 because it received its handover, 2 because it is new. Among the
    // movements it is 2 for its outcome and 3 as new.
    QVERIFY2(out.contains(QStringLiteral("补入备份之后的班次 2 个 (班次号 1-2)。")), qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("补入备份之后的存取款 2 笔 (编号 2-3)。")), qPrintable(restored.out));
    const QString verified = chainVerdict(shop);
    QVERIFY2(verified.isEmpty(), qPrintable(verified));
}

// A return against a sale the damaged file no longer yields is not carried: the restored copy
// would give that sale's number to its next sale, and the return with it. It is named; the
// returns of sales the copy holds or gains are carried.
void BackupToolTest::restoreLeavesOutTheReturnsOfASaleItCannotCarry() {
    TestShop shop;
    const QDate monday(2026, 12, 21);
    const QDate tuesday = monday.addDays(1);
    QString copy;
    {
        Store store;
        store.open(shop.databasePath());
        for (int number = 1; number <= 2; ++number)
            store.settleSale(store.beginSale(saleOf(number, 10 + number, monday)), QStringLiteral("recorded/1"),
                             QString());
        copy = makeDayCopy(shop.databasePath(), monday);
        // Sales of 13, 14 and 15 on Tuesday, none of them in the copy.
        for (int number = 3; number <= 5; ++number)
            store.settleSale(store.beginSale(saleOf(number, 10 + number, tuesday)), QStringLiteral("recorded/2"),
                             QString());
        // The order gives return 1 to sale 1, return 2 to sale 4 and return 3 to sale 3. Return
        // and sale numbers differ, so a mix-up of the two would show.
        for (const int sale : {1, 4, 3})
            store.settleReturn(*store.beginReturn(returnOf(store, sale, tuesday), store.saleReturns(sale)->soFar),
                               QStringLiteral("recorded/3"), QString());
    }
    QStringList expected = returnsIn(shop.databasePath());
    QCOMPARE(expected.size(), 3);
    // Index 1 is return 2, the one against sale 4, whose page is damaged below.
    expected.removeAt(1);
    const QMap<QString, double> takings = takingsOf(shop.databasePath());
    damagePageHolding(shop.databasePath(), "note-0004");

    const ToolRun restored = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    QCOMPARE(returnsIn(shop.databasePath()), expected);
    const QStringList out = restored.out.split(u'\n');
    QVERIFY2(out.contains(QStringLiteral("  单号 4: 读不出来")), qPrintable(restored.out));
    // 11.00 for sale 1, which the copy holds, and 13.00 for sale 3, which it gains. Return 3 keeps
    // its number although 2 is missing.
    QVERIFY2(out.contains(QStringLiteral("补入备份之后的退货单 2 张 (退货号 1, 3), 业绩减少 24.00 元。")),
             qPrintable(restored.out));
    QVERIFY2(out.contains(QStringLiteral("原销售单没有补入、因此也没有补入的退货单 1 张:")), qPrintable(restored.out));
    // The return itself can be read, so it is named with its sale and its amount for someone to
    // follow up.
    QVERIFY2(out.contains(QStringLiteral("  退货号 2: 原单号 4, 退款 14.00 元")), qPrintable(restored.out));
    // Sale 4 and its refund are both left out: the day's takings agree with the file's.
    QCOMPARE(moneyText(takingsOf(shop.databasePath()).value(dayKey(tuesday))),
             moneyText(takings.value(dayKey(tuesday))));
    const QString verified = chainVerdict(shop);
    QVERIFY2(verified.isEmpty(), qPrintable(verified));
}

void BackupToolTest::restoreCarriesNoReturnWithoutItsLines_data() {
    // The two rows lose the same line in different ways: the first makes reading fail, the second
    // reads without an error and finds nothing. The return must be left out in both cases.
    QTest::addColumn<bool>("damaged"); // else the line is deleted behind the till's back
    QTest::newRow("a page of its lines cannot be read") << true;
    QTest::newRow("its line is gone, the rest of the file sound") << false;
}

// Lines of 退货明细 that cannot be read cost their return alone: no return goes in without
// its lines, the others are carried.
void BackupToolTest::restoreCarriesNoReturnWithoutItsLines() {
    QFETCH(bool, damaged);
    TestShop shop;
    const QDate monday(2026, 12, 21);
    QString copy;
    {
        Store store;
        store.open(shop.databasePath());
        // Sales of 11, 12 and 13 are in the copy, so just the returns are new.
        for (int number = 1; number <= 3; ++number)
            store.settleSale(store.beginSale(saleOf(number, 10 + number, monday)), QStringLiteral("recorded/1"),
                             QString());
        copy = makeDayCopy(shop.databasePath(), monday);
        for (const int sale : {1, 2, 3})
            store.settleReturn(*store.beginReturn(returnOf(store, sale, monday), store.saleReturns(sale)->soFar),
                               QStringLiteral("recorded/2"), QString());
    }
    QStringList expected = returnsIn(shop.databasePath());
    // Return 2 stands at index 1; it is the one that loses its line below.
    expected.removeAt(1);
    if (damaged)
        damagePageHolding(shop.databasePath(), "back-0002");
    else
        shop.exec(QStringLiteral("DELETE FROM 退货明细 WHERE 退货号 = 2"));

    const ToolRun restored = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    QCOMPARE(returnsIn(shop.databasePath()), expected);
    const QStringList out = restored.out.split(u'\n');
    QVERIFY2(out.contains(QStringLiteral("补入备份之后的退货单 2 张 (退货号 1, 3), 业绩减少 24.00 元。")),
             qPrintable(restored.out));
    // Return 2 is named as unreadable, although its own row is still in the file.
    QVERIFY2(out.contains(QStringLiteral("读不出来、没有补入的退货单 1 张 (退货号 2)。")), qPrintable(restored.out));
    // 36.00 of sales less 11.00 and 13.00. The 12.00 of the return left out is not taken off.
    QCOMPARE(moneyText(takingsOf(shop.databasePath()).value(dayKey(monday))), QStringLiteral("12.00"));
    const QString verified = chainVerdict(shop);
    QVERIFY2(verified.isEmpty(), qPrintable(verified));
}

void BackupToolTest::restoreAsksForForceBeforeTakingsAreLost_data() {
    QTest::addColumn<QString>("after"); // what happens to the database after the copy
    // The lines expected in the refusal, in order. The advice with the command to run is the same
    // for the four rows and is added in the test.
    QTest::addColumn<QStringList>("told");
    QTest::newRow("takings added outside the journal: nothing newer to carry")
        << QStringLiteral("takings")
        << QStringList{QStringLiteral("备份之后没有销售单。"),
                       QStringLiteral("但现在的数据库中有备份里没有的营业额, 恢复后会没有:"),
                       QStringLiteral("  20261222: 99.00 元")};
    QTest::newRow("a database without the journal to compare")
        << QStringLiteral("no journal")
        << QStringList{QStringLiteral("现在的数据库没有销售记录, 无法找出备份之后的销售。"),
                       QStringLiteral("但现在的数据库中有备份里没有的营业额, 恢复后会没有:"),
                       QStringLiteral("  20261222: 99.00 元")};
    QTest::newRow("sales after the copy on a journal page that cannot be read")
        << QStringLiteral("damaged journal")
        << QStringList{QStringLiteral("现在的数据库中的销售记录读不出来。"),
                       QStringLiteral("但现在的数据库中有备份里没有的营业额, 恢复后会没有:"),
                       QStringLiteral("  20261222: 33.00 元")};
    QTest::newRow("a file of which nothing can be read")
        << QStringLiteral("garbage")
        << QStringList{QStringLiteral("现在的数据库读不出来。"),
                       QStringLiteral("现在的数据库的业绩读不出来, 无法确定其中有没有备份里没有的营业额。")};
}

void BackupToolTest::restoreAsksForForceBeforeTakingsAreLost() {
    QFETCH(QString, after);
    QFETCH(QStringList, told);
    TestShop shop;
    const QDate day(2026, 12, 22);
    // These takings are in the copy as well, so they are not lost and must not be named in the
    // refusal.
    shop.addTakings(QStringLiteral("20261221"), 50);
    const QString copy = makeDayCopy(shop.databasePath(), day);
    // Takings written straight into their table, with no sale behind them: the journal cannot
    // account for them, and the restore cannot carry them.
    if (after == QStringLiteral("takings") || after == QStringLiteral("no journal"))
        shop.addTakings(dayKey(day), 99);
    if (after == QStringLiteral("no journal")) {
        // The lines go before the sales they belong to. The takings of 99.00 stay and are the sign
        // that something would be lost.
        shop.exec(QStringLiteral("DROP TABLE 销售明细"));
        shop.exec(QStringLiteral("DROP TABLE 销售单"));
    }
    if (after == QStringLiteral("damaged journal")) {
        {
            Store store;
            store.open(shop.databasePath());
            // Sales of 11 and 22, which make the 33.00 the tool still finds in the takings when
            // both sales have become unreadable.
            for (const int number : {1, 2})
                store.settleSale(store.beginSale(saleOf(number, number * 11, day)), QStringLiteral("recorded/1"),
                                 QString());
        }
        damagePageHolding(shop.databasePath(), "note-0001");
        damagePageHolding(shop.databasePath(), "note-0002");
    }
    if (after == QStringLiteral("garbage"))
        writeFile(shop.databasePath(), QByteArray(65536, '\x5a'));
    const QByteArray before = fileHash(shop.databasePath());
    const QStringList namesBefore = namesIn(shop.folder());

    const ToolRun refused = runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy});

    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.out, QString());
    // The command is given in full, ready to be run: the tool by its path, the database and the
    // copy in quotes, and --force after restore.
    const QString forced = buildPath(QStringLiteral("corvane-backup")) + QStringLiteral(" --db \"") +
                           shop.databasePath() + QStringLiteral("\" restore --force \"") + copy + u'"';
    told << QStringLiteral("数据库没有改动。确认要用备份替换 (现在的数据库仍会保留在旁边), 请运行:") << forced;
    // The whole error text is compared, so a line too many fails the test as well as a missing
    // one.
    QCOMPARE(refused.err, QStringLiteral("错误: ") + told.join(u'\n') + u'\n');
    // Having been asked for confirmation must leave no trace: the same bytes in the database and
    // no new file beside it.
    QCOMPARE(fileHash(shop.databasePath()), before);
    QCOMPARE(namesIn(shop.folder()), namesBefore);

    const ToolRun replaced = runTool(
        {QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), QStringLiteral("--force"), copy});
    QVERIFY2(replaced.status == 0, qPrintable(replaced.err));
    // With --force the takings are the copy's again, and the amounts named in the refusal are gone
    // from the database in use.
    QCOMPARE(takingsOf(shop.databasePath()), takingsOf(copy));
}

void BackupToolTest::restoreRemovesWhatKilledRestoresLeft() {
    TestShop shop;
    const QString copy = makeDayCopy(shop.databasePath(), QDate(2026, 12, 20));
    const QString dead = shop.databasePath() + QStringLiteral(".restoring-999999999");
    // The test's own process number, which is surely in use during the run; the tool must take
    // that file for the work of a restore still going on.
    const QString running = shop.databasePath() + QStringLiteral(".restoring-") + QString::number(::getpid());
    for (const QString& path : {dead, running})
        QVERIFY(QFile::copy(shop.databasePath(), path));
    QCOMPARE(runTool({QStringLiteral("--db"), shop.databasePath(), QStringLiteral("restore"), copy}).status, 0);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(running));
    // The one left is the running process's. The tool's own working file is gone too.
    QCOMPARE(namesIn(shop.folder()).filter(QStringLiteral(".restoring-")).size(), 1);
}

// Two cashiers of the shop's group, each with umask 022, as the package sets the program folder
// up: the second replaces the first one's copy of the day. Users and group are bare numbers,
// so no account is made on the machine.
void BackupToolTest::twoCashiersOfOneGroupShareTheBackupFolder() {
    // Giving files away and changing user both need root, so the test is skipped in an ordinary
    // run.
    if (::geteuid() != 0)
        QSKIP("Runs the tool as two users of one group: run it as root.");
    if (!QFileInfo(QStringLiteral("/usr/bin/setpriv")).isExecutable())
        QSKIP("setpriv is missing.");
    const gid_t group = 64100;
    const uid_t cashiers[] = {64101, 64102};
    QTemporaryDir folder;
    QCOMPARE(::chown(QFile::encodeName(folder.path()).constData(), 0, group), 0);
    // The setgid bit hands the folder's group on to what is made inside it, and group write lets
    // both cashiers add and replace files.
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 02775), 0);
    const QString database = folder.filePath(QStringLiteral("数据库.mdb"));
    Store::createEmpty(database);
    QCOMPARE(::chown(QFile::encodeName(database).constData(), 0, group), 0);
    QCOMPARE(::chmod(QFile::encodeName(database).constData(), 0664), 0);
    const QString tool = folder.filePath(QStringLiteral("corvane-backup"));
    // The tool is run from the shop's folder without --db, so it finds the database beside itself.
    QVERIFY(QFile::copy(buildPath(QStringLiteral("corvane-backup")), tool));

    const QString copy = dailyCopyPath(database, QDate::currentDate());
    for (const uid_t cashier : cashiers) {
        QProcess process;
        // After the script, sh takes the next argument as $0, so the tool's path reaches exec
        // without being pasted into the script. The umask of 022 would take group write from new
        // files, so the modes checked below have to be set by the tool itself.
        process.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=%1").arg(cashier), QStringLiteral("--regid=%1").arg(group),
                       QStringLiteral("--groups=%1").arg(group), QStringLiteral("--"), QStringLiteral("sh"),
                       QStringLiteral("-c"), QStringLiteral("umask 022 && exec \"$0\" now"), tool});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &status), 0);
        // In the second round the owner has changed. Writing into the old file would have left it
        // with the first cashier, so the copy was replaced by a new file.
        QCOMPARE(status.st_uid, cashier);
        QCOMPARE(status.st_gid, group);
        // Group write is there in spite of the umask.
        QCOMPARE(status.st_mode & 07777, mode_t(0664));
    }
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(backupFolderOf(database)).constData(), &status), 0);
    // The folder was made in the first cashier's run and stays theirs. The second could replace a
    // file in it because the group may write there, which a plain 0755 would not allow.
    QCOMPARE(status.st_uid, cashiers[0]);
    QCOMPARE(status.st_gid, group);
    QCOMPARE(status.st_mode & 07777, mode_t(02775));
}

// The tests open no window, so a main without a graphical application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(BackupToolTest)
#include "tst_backuptool.moc"
