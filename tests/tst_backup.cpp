// The till's daily copies, their rotation, and what it tells the shop when the database is
// damaged or a copy cannot be made.
#include "app/program.h"
#include "backup/backup.h"
#include "backup/sqlitefile.h"
#include "core/datekeys.h"
#include "goodsfile/goodsimport.h"
#include "settings/programfolder.h"
#include "support/backgroundrun.h"
#include "support/queryrows.h"
#include "support/smallfilesystem.h"
#include "support/testshop.h"
#include "support/textfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lists plain files sorted by name, so an expected list has to be sorted the same way. A folder
// that does not exist gives an empty list, not a failure.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The mask keeps the permission bits with setuid, setgid and sticky and drops the file type. A
// failed stat gives 0, which cannot equal an expected mode such as 0664.
mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Tells a file left alone from one replaced under the same name: a replacement is a new file with
// its own inode, even when its bytes are the same. 0 stands for a file that cannot be read by
// stat.
ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// Spells the name out here instead of asking the backup code, so that a change of the name on disk
// fails the tests: 21 December 2026 gives 数据库-20261221.mdb.
QString copyName(const QDate& day) {
    return QStringLiteral("数据库-") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".mdb");
}

// Goes through the window's own widgets, as a cashier would: Return in Text1 enters the article,
// and the click on Command1 settles with the cash in Text2. The article must be in the catalogue.
void scanAndSettle(Main& main, const QString& number, const QString& cash) {
    main.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(number);
    QTest::keyClick(main.findChild<QLineEdit*>(QStringLiteral("Text1")), Qt::Key_Return);
    main.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(cash);
    main.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
}

// Garbage over a run of pages in the middle of the file, where the catalogue's rows lie.
void overwriteMiddlePages(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 pages = file.size() / pageSize;
    // With more than 20 pages the overwritten run starts at page index 10 or later, well clear of
    // the file header and schema at the start, so the file still opens as a database.
    QVERIFY(pages > 20);
    // The division comes first so that the offset falls on a page boundary: 101 pages give page
    // index 50, byte 204800.
    QVERIFY(file.seek(pages / 2 * pageSize));
    QCOMPARE(file.write(QByteArray(int(4 * pageSize), '\x5a')), 4 * pageSize);
}

// The three tables of a shop from before the sales journal, with a row in each.
void makeShopWithoutJournal(const QString& path) {
    {
        // A connection name of its own keeps this apart from the other connections of the test
        // process. The inner block ends the handle's life before removeDatabase, which Qt wants
        // called when nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-shop"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // The order matters: a table has to exist before its row goes in. The literals are UTF-8
        // and are decoded as such, or the table names would not match those the store looks for.
        for (const char* statement :
             {"CREATE TABLE 商品 (商品编号 REAL, 商品名 TEXT, 单价 REAL)",
              "CREATE TABLE 临时 (商品编号 REAL, 操作员 TEXT, 数量 INTEGER)",
              "CREATE TABLE 业绩 (日期 TEXT, 销售额 REAL)", "INSERT INTO 商品 VALUES (7, '可乐', 2.5)",
              "INSERT INTO 业绩 VALUES ('20251231', 123.45)"})
            QVERIFY(QSqlQuery(db).exec(QString::fromUtf8(statement)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-shop"));
}

// The tables of a shop from before the journal.
const QStringList oldTables{QStringLiteral("业绩"), QStringLiteral("临时"), QStringLiteral("商品")};

// The tables a new shop database has.
QStringList tablesOfANewShop() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("新.mdb"));
    // The list is read from a database the store has just made, so the tests that compare with it
    // follow the schema when it gains a table.
    Store::createEmpty(path);
    return tablesOfFile(path);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first for the rows of
// its namesake. Each test builds what it needs itself, so they do not depend on one another.
class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void oneCopyADayAtStartAndAtTheFirstSettlementOfANewDay();
    void rotationKeepsTheLastThirtyCopiesAndTheFirstOfEachMonth();
    void damagedDatabaseIsToldWithTheNewestGoodCopy_data();
    void damagedDatabaseIsToldWithTheNewestGoodCopy();
    void theRestoreCommandNamesTheToolAsItRuns_data();
    void theRestoreCommandNamesTheToolAsItRuns();
    void startUpRemovesWhatKilledRestoresLeft();
    void fullDiskIsToldOnceADayWhenIdleAndTheTillGoesOn();
    void aVerifiedCopyIsMadeBeforeTheShapeChanges_data();
    void aVerifiedCopyIsMadeBeforeTheShapeChanges();
    void theProgramsThatWriteCopyTheFileBeforeTheShapeChanges_data();
    void theProgramsThatWriteCopyTheFileBeforeTheShapeChanges();
};

void BackupTest::oneCopyADayAtStartAndAtTheFirstSettlementOfANewDay() {
    TestShop shop;
    shop.addArticle(7, QStringLiteral("可乐"), 2.5);
    const QString folder = backupFolderOf(shop.databasePath());
    const QDate monday(2026, 12, 21);
    shop.clock.time = QDateTime(monday, QTime(8, 0));
    {
        // The inner block destroys this program before the second one starts, as a till closed in
        // the morning and opened again later the same day.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        // The copy is made in the background, so the test waits for the count of ended runs.
        // Looking at the folder straight after start could find it empty or half done.
        QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
    }
    QCOMPARE(namesIn(folder), QStringList{copyName(monday)});
    QCOMPARE(checkDatabaseFile(QDir(folder).filePath(copyName(monday)), CheckDepth::Full), QStringLiteral("ok"));
    const ino_t firstWritten = inodeOf(QDir(folder).filePath(copyName(monday)));

    // The second start of the day copies nothing; left running overnight, the first settlement
    // of the next day makes that day's copy.
    shop.clock.time = QDateTime(monday, QTime(18, 0));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // The new program counts from zero, and its run ends although it writes nothing: the count
    // tells that the check for today's copy is over, not that a copy was made.
    QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
    QCOMPARE(namesIn(folder), QStringList{copyName(monday)});
    // The same name in the folder would not show a second copy written over the first; the
    // unchanged inode does.
    QCOMPARE(inodeOf(QDir(folder).filePath(copyName(monday))), firstWritten);
    // Only the clock moves here. The program goes on running, so the copy that follows can come
    // from nothing but the settlement.
    shop.clock.time = QDateTime(monday.addDays(1), QTime(7, 30));
    scanAndSettle(program.main(), QStringLiteral("7"), QStringLiteral("2.5"));
    QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 2, backgroundRunTimeout);
    QCOMPARE(namesIn(folder), (QStringList{copyName(monday), copyName(monday.addDays(1))}));

    Store tuesday;
    tuesday.open(QDir(folder).filePath(copyName(monday.addDays(1))));
    // The copy already holds the 2.5 just taken, so it was made after the settlement had been
    // written.
    QCOMPARE(tuesday.firstTakingsOf(QStringLiteral("20261222")), std::optional<double>(2.5));
    QVERIFY(shop.dialogs.shown.isEmpty());
}

void BackupTest::rotationKeepsTheLastThirtyCopiesAndTheFirstOfEachMonth() {
    TestShop shop;
    const QString folder = backupFolderOf(shop.databasePath());
    QDir().mkpath(folder);
    // Names that come close to a copy's: a further suffix, seven digits, a month 13, another
    // prefix, and a time after the day. Rotation must neither count nor remove them.
    const QStringList strangers = {QStringLiteral("数据库-20250101.mdb.bak"), QStringLiteral("数据库-2025010.mdb"),
                                   QStringLiteral("数据库-20251399.mdb"), QStringLiteral("其他-20250101.mdb"),
                                   QStringLiteral("数据库-20250101-1200.mdb")};
    for (const QString& name : strangers)
        writeFile(QDir(folder).filePath(name), "not a copy of the till's");

    // Starting on the 20th shows that a month is kept by its earliest copy, whatever its day:
    // January has no copy of the 1st.
    const QDate first(2026, 1, 20);
    // Day 44 is 5 March. Nothing else in this loop removes files, so the rotation expected below
    // is the work of makeDayCopy itself.
    for (int day = 0; day < 45; ++day)
        makeDayCopy(shop.databasePath(), first.addDays(day));
    QStringList expected = strangers;
    expected << copyName(QDate(2026, 1, 20)) << copyName(QDate(2026, 2, 1));
    // The last thirty: 25 days from 4 to 28 February and 5 in March. March's first copy is among
    // them, so just those of January and February are added above.
    for (QDate day(2026, 2, 4); day <= QDate(2026, 3, 5); day = day.addDays(1))
        expected << copyName(day);
    expected.sort();
    QCOMPARE(namesIn(folder), expected);

    // Over more than a year, the first copies of the twelve newest months stay and no older one.
    QList<BackupCopy> year;
    // 400 days, newest first, handed over as a plain list: copiesToRemove decides from the
    // entries, and no file has to exist.
    for (QDate day(2026, 2, 4); day >= QDate(2025, 1, 1); day = day.addDays(-1))
        year.append({copyName(day), day, 0});
    const QStringList removed = copiesToRemove(year);
    // The twelve newest months run from March 2025 to February 2026. The first copy of February
    // 2026 is already among the thirty newest, which leaves 11 more to keep.
    QCOMPARE(year.size() - removed.size(), 30 + 11);
    QVERIFY(!removed.contains(copyName(QDate(2025, 3, 1))));
    QVERIFY(removed.contains(copyName(QDate(2025, 3, 2))));
    QVERIFY(removed.contains(copyName(QDate(2025, 2, 1))));
    // The edge of the thirty: four days of February and 26 of January reach back to the 6th, so
    // the 5th is the first to go.
    QVERIFY(!removed.contains(copyName(QDate(2026, 1, 6))));
    QVERIFY(removed.contains(copyName(QDate(2026, 1, 5))));
}

void BackupTest::damagedDatabaseIsToldWithTheNewestGoodCopy_data() {
    // With no copy of today yet, the start tries to make one and its check meets the damage. With
    // one already there, a snapshot has to be checked instead.
    QTest::addColumn<bool>("copiedToday");
    QTest::newRow("at the first start of a day the copy's check finds it") << false;
    QTest::newRow("at a later start the check of a snapshot finds it") << true;
}

void BackupTest::damagedDatabaseIsToldWithTheNewestGoodCopy() {
    QFETCH(bool, copiedToday);
    TestShop shop;
    shop.addArticles(3000);
    shop.addTakings(QStringLiteral("20260102"), 88.5);
    const QString folder = backupFolderOf(shop.databasePath());
    const QDate today = shop.clock.time.date();
    QString good = makeDayCopy(shop.databasePath(), today.addDays(-2));
    // Yesterday's copy is damaged after it was made, so the message has to pass over the newest
    // copy and name the older sound one.
    overwriteMiddlePages(makeDayCopy(shop.databasePath(), today.addDays(-1)));
    if (copiedToday)
        good = makeDayCopy(shop.databasePath(), today);
    // Comes after the copies, which must be taken while the database is still sound.
    overwriteMiddlePages(shop.databasePath());

    // Besides keeping the warning out of the output, this makes the test fail if the warning does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^数据库文件已损坏")));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(shop.dialogs.messageTexts().size(), 1, backgroundRunTimeout);
    // A few lines a cashier can read; the engine's words are in the log the message names.
    const QString log = QDir(folder).filePath(QStringLiteral("数据库-检查-") + dayKey(today) + QStringLiteral(".log"));
    // The whole text is compared, line by line. The path in the restore command stands in quotes,
    // so a shell takes it as one argument even with blanks in it.
    QCOMPARE(shop.dialogs.messageTexts().first(),
             QStringList({QStringLiteral("数据库文件已损坏: ") + shop.databasePath(),
                          QStringLiteral("最新的完好备份: ") + good, QStringLiteral("恢复方法: 关闭收银程序, 然后运行"),
                          shop.folder() + QStringLiteral("/corvane-backup restore \"") + good + u'"',
                          QStringLiteral("检查的详细结果: ") + log,
                          QStringLiteral("收银程序可以继续使用, 但损坏部分的数据可能读不出来。")})
                 .join(u'\n'));
    const QString details = QString::fromUtf8(fileBytes(log));
    QVERIFY2(details.startsWith(QStringLiteral("数据库: ") + shop.databasePath() + u'\n'), qPrintable(details));
    // Which words the engine uses depends on what the garbage hits, so one of three forms is
    // enough.
    QVERIFY2(details.contains(QRegularExpression(QStringLiteral("Page \\d+|Tree \\d+|malformed"))),
             qPrintable(details));
    // The mode lets the whole group write the log, so another cashier's run can write it too.
    QCOMPARE(modeOf(log), mode_t(0664));
    QCOMPARE(shop.dialogs.shown.first().title, QStringLiteral("提示"));
    QCOMPARE(shop.dialogs.shown.first().icon, Dialogs::Icon::Critical);
    // The damaged state never became a copy, the snapshot is gone, and the till was not ended.
    QCOMPARE(namesIn(folder).size(), copiedToday ? 4 : 3);
    QCOMPARE(checkDatabaseFile(good, CheckDepth::Full), QStringLiteral("ok"));
    QVERIFY(shop.exit.statuses.isEmpty());
    QVERIFY(program.main().isVisible());
}

void BackupTest::theRestoreCommandNamesTheToolAsItRuns_data() {
    QTest::addColumn<QString>("onPath"); // what the folder on PATH holds as corvane-backup
    QTest::addColumn<bool>("byName");
    QTest::newRow("no corvane-backup on PATH: the tool's full path") << QString() << false;
    QTest::newRow("a link on PATH to the folder's tool, as the package makes: its name")
        << QStringLiteral("link") << true;
    QTest::newRow("another program of that name on PATH: the tool's full path") << QStringLiteral("other") << false;
}

void BackupTest::theRestoreCommandNamesTheToolAsItRuns() {
    QFETCH(QString, onPath);
    QFETCH(bool, byName);
    QTemporaryDir programs;
    QTemporaryDir bin;
    const QString tool = programs.filePath(QStringLiteral("corvane-backup"));
    writeFile(tool, "#!/bin/sh\n");
    QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString linked = bin.filePath(QStringLiteral("corvane-backup"));
    if (onPath == QStringLiteral("link"))
        QVERIFY(QFile::link(tool, linked));
    if (onPath == QStringLiteral("other")) {
        writeFile(linked, "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(linked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so its entry is found before one installed on the machine.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const QString command = companionCommand(programs.path(), QStringLiteral("corvane-backup"));
    // PATH is put back before the comparison: a failing QCOMPARE leaves the function at once, and
    // later tests would run with the changed PATH.
    qputenv("PATH", path);
    QCOMPARE(command, byName ? QStringLiteral("corvane-backup") : tool);
}

// What a restore killed before its last step left beside the database: a full copy of it.
void BackupTest::startUpRemovesWhatKilledRestoresLeft() {
    TestShop shop;
    // The number at the end is the process that made the file. 999999999 is above the highest
    // process number Linux gives out, so it stands for a dead one; the test's own number stands
    // for one still running, and "old" is no number at all.
    const QString dead = shop.databasePath() + QStringLiteral(".restoring-999999999");
    const QString running = shop.databasePath() + QStringLiteral(".restoring-") + QString::number(::getpid());
    const QString stranger = shop.databasePath() + QStringLiteral(".restoring-old");
    for (const QString& path : {dead, running, stranger})
        QVERIFY(QFile::copy(shop.databasePath(), path));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    QTRY_COMPARE_WITH_TIMEOUT(program.backups().endedRuns(), 1, backgroundRunTimeout);
    QVERIFY(!QFileInfo::exists(dead));
    QVERIFY(QFileInfo::exists(running));
    QVERIFY(QFileInfo::exists(stranger));
}

void BackupTest::fullDiskIsToldOnceADayWhenIdleAndTheTillGoesOn() {
    TestShop shop;
    shop.addArticles(3000);
    // Puts a file system of 64 KB in the backup folder's place, while the database itself stays on
    // the normal disk and can still be written.
    const SmallFilesystem disk(backupFolderOf(shop.databasePath()), QStringLiteral("64k"));
    if (!disk.mounted())
        QSKIP(qPrintable(disk.skipReason()));
    // Makes sure the copy cannot fit; otherwise the test would wait for a failure that does not
    // come.
    QVERIFY(QFileInfo(shop.databasePath()).size() > 64 * 1024);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^今天的数据库备份没有完成")));
    Program program(shop.platform, shop.folder());
    QVERIFY(program.start());
    // A sale under way: the message waits until the sale is settled.
    auto* text1 = program.main().findChild<QLineEdit*>(QStringLiteral("Text1"));
    text1->setText(QStringLiteral("7"));
    QTest::keyClick(text1, Qt::Key_Return);
    // The run has failed and its message is held back, so the empty list of dialogs below means
    // waiting, not that the failure is still to come.
    QTRY_COMPARE_WITH_TIMEOUT(program.backups().waitingMessages(), 1, backgroundRunTimeout);
    QVERIFY(shop.dialogs.shown.isEmpty());
    program.main().findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("3.5"));
    program.main().findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QTRY_COMPARE(shop.dialogs.messageTexts().size(), 1);
    QVERIFY(shop.dialogs.messageTexts().first().contains(QStringLiteral("收银可以照常进行")));
    // The sale made during the failure is in the takings: a full backup disk does not stop the
    // till from writing.
    QCOMPARE(shop.value(QStringLiteral("SELECT 销售额 FROM 业绩 WHERE 日期 = '20260105'")).toDouble(), 3.5);

    // The same day asks no second time; the next day tries again and tells again.
    scanAndSettle(program.main(), QStringLiteral("7"), QStringLiteral("3.5"));
    QCOMPARE(program.backups().endedRuns(), 1);
    // An expected message is used up when it comes, so the second day's warning needs an
    // expectation of its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^今天的数据库备份没有完成")));
    shop.clock.time = shop.clock.time.addDays(1);
    scanAndSettle(program.main(), QStringLiteral("7"), QStringLiteral("3.5"));
    QTRY_COMPARE_WITH_TIMEOUT(shop.dialogs.messageTexts().size(), 2, backgroundRunTimeout);
    QVERIFY(shop.exit.statuses.isEmpty());
    // The failed attempts leave no partial file to fill the small disk further.
    QVERIFY(namesIn(backupFolderOf(shop.databasePath())).isEmpty());
}

void BackupTest::aVerifiedCopyIsMadeBeforeTheShapeChanges_data() {
    QTest::addColumn<bool>("folderWritable");
    QTest::newRow("the copy is made, then the tables of a new shop are added") << true;
    QTest::newRow("a copy that cannot be made leaves the shape as it was") << false;
}

void BackupTest::aVerifiedCopyIsMadeBeforeTheShapeChanges() {
    QFETCH(bool, folderWritable);
    TestShop shop;
    QFile::remove(shop.databasePath());
    makeShopWithoutJournal(shop.databasePath());
    const QString folder = backupFolderOf(shop.databasePath());
    // A plain file where the folder belongs stops the copy even when the tests run as root, whom
    // missing write permission would not stop.
    if (!folderWritable)
        writeFile(folder, "a file where the folder should be");
    {
        // The store calls this with the file's path before it adds tables. When the copy fails,
        // the shop still opens, with the journal off and its tables untouched.
        Store store([](const QString& databaseFile) { backupBeforeSchemaChange(databaseFile, QDate::currentDate()); });
        store.open(shop.databasePath());
        QCOMPARE(store.journalState(), folderWritable ? JournalState::Added : JournalState::Off);
    }
    shop.reconnect();
    QCOMPARE(tablesOfFile(shop.databasePath()), folderWritable ? tablesOfANewShop() : oldTables);
    if (folderWritable) {
        const QString copy = dailyCopyPath(shop.databasePath(), QDate::currentDate());
        QCOMPARE(namesIn(folder), QStringList{QFileInfo(copy).fileName()});
        QCOMPARE(checkDatabaseFile(copy, CheckDepth::Full), QStringLiteral("ok"));
        // The copy has the three old tables, which proves it was taken before the change and not
        // after.
        QCOMPARE(tablesOfFile(copy), oldTables);
    }
}

void BackupTest::theProgramsThatWriteCopyTheFileBeforeTheShapeChanges_data() {
    QTest::addColumn<bool>("byTheTill");
    QTest::newRow("the till's start-up copies it under the day of the till's clock") << true;
    QTest::newRow("a goods import that writes copies it under today's date") << false;
}

void BackupTest::theProgramsThatWriteCopyTheFileBeforeTheShapeChanges() {
    QFETCH(bool, byTheTill);
    TestShop shop;
    QFile::remove(shop.databasePath());
    makeShopWithoutJournal(shop.databasePath());
    shop.reconnect();
    const QString folder = backupFolderOf(shop.databasePath());
    // The import goes by the machine's date, while the till goes by the test's clock, so the
    // expected file name differs between the rows.
    QDate day = QDate::currentDate();
    if (byTheTill) {
        // Its background copy waits for the window's first paint, which this test never lets
        // happen: the copy in the folder is the one made before the shape changed.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
        day = shop.clock.now().date();
    } else {
        const QString file = QDir(shop.folder()).filePath(QStringLiteral("商品.csv"));
        writeFile(file, QStringLiteral("商品编号,商品名,单价\r\n8,面包,4.00\r\n").toUtf8());
        QCOMPARE(importGoods(shop.databasePath(), file, {}).outcome, ImportReport::Outcome::Imported);
    }
    QCOMPARE(tablesOfFile(shop.databasePath()), tablesOfANewShop());
    // Exactly one file: opening and changing the database made the one copy and left nothing else
    // beside it.
    QCOMPARE(namesIn(folder), QStringList{copyName(day)});
    QCOMPARE(tablesOfFile(QDir(folder).filePath(copyName(day))), oldTables);
}

// This main makes a full application object, which the till's windows in these tests need.
QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
