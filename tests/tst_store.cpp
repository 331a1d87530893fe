/*
 * Checks the store that keeps a shop's articles, pending lines and takings in SQLite tables. Most
 * tests make a shop of their own, open a store on its database, act through the store and then
 * read the tables back by plain SQL or through a second store, so that the store is not the sole
 * witness of its own writes. A store has to be opened on a path before it is asked anything, while
 * an empty database is made by a static call beforehand. The table-driven tests carry the change
 * or step to run as a function in their data rows, and one test body runs them all on the same
 * starting data.
 */
#include "core/failure.h"
#include "store/store.h"
#include "support/testshop.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A file that cannot be opened gives an empty array, which differs from the 32 bytes that SHA-256
// gives even for an empty file.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A shop database made by another tool: other column types, extra columns, no indexes.
void makeForeignDatabase(const QString& path) {
    {
        // The inner block ends the life of the connection object and its query before
        // removeDatabase is called: Qt wants no object using a connection when its name is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // NUMERIC makes SQLite keep the number 7 as an integer where a REAL column would keep 7.0,
        // so a lookup must not depend on the stored type. The extra columns id and 备注 catch
        // statements that count on the column order.
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE 商品 (id INTEGER PRIMARY KEY, 商品编号 NUMERIC, 商品名 "
                                          "VARCHAR(50), 单价 DOUBLE, 备注 TEXT)")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE 临时 (商品编号 DOUBLE, 操作员 VARCHAR(10), 数量 DOUBLE)")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE 业绩 (日期 VARCHAR(8), 销售额 DOUBLE)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (7, '可乐', 2.5)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}

// What the pending lines say, line by line: the goods number, the quantity and the article.
QStringList linesSaid(const QList<PendingLine>& lines) {
    QStringList said;
    // A line of number 1, quantity 1 and an article at 2.5 reads "1 x1 可乐 2.5"; a line whose
    // number names no article ends in "(none)". A change of name, price or quantity thus shows as
    // a different text.
    for (const PendingLine& line : lines)
        said << QStringLiteral("%1 x%2 %3")
                    .arg(line.number)
                    .arg(line.quantity)
                    .arg(line.article ? line.article->name + u' ' + QString::number(line.article->price)
                                      : QStringLiteral("(none)"));
    return said;
}

} // namespace

// The data tables pass their functions through QVariant, which needs a metatype. Change and
// StoreStep are both aliases of this one type, so a single declaration serves both tables.
Q_DECLARE_METATYPE(std::function<void(Store&)>)

class StoreTest : public QObject {
    Q_OBJECT
private slots:
    void refusesADatabaseWithoutTheShopTables();
    void worksOnADatabaseItDidNotMake();
    void createEmptyRefusesAnExistingFile();
    void valuesNeverChangeAStatement();
    void aNumberNamesTheFirstArticleStoredWithIt();
    void pendingLineLookupSeesOnlyTheOperatorsLines();
    void pendingLinesFollowTheStoresOwnChanges_data();
    void pendingLinesFollowTheStoresOwnChanges();
    void takingsAreCreatedThenAddedTo();
    void emptyTakingsCountZeroAndTextIsRefused();
    void aMissingTableIsReportedByName_data();
    void aMissingTableIsReportedByName();
    void createEmptyThatFailsLeavesNoFile();
    void aLookupThatFailsLeavesNoTransactionOpen();
};

void StoreTest::refusesADatabaseWithoutTheShopTables() {
    TestShop shop;
    const QString path = shop.folder() + QStringLiteral("/other.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // One of the three tables is present with fitting columns, but 临时 and 业绩 are missing, and
        // that has to be enough for open to throw.
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE 商品 (商品编号 REAL, 商品名 TEXT, 单价 REAL)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // Taken once the connection that made the file is closed. The same hash after the refusal
    // shows that open added no missing table and wrote nothing else.
    const QByteArray before = fileHash(path);
    Store store;
    QVERIFY_THROWS_EXCEPTION(Failure, store.open(path));
    QVERIFY(!store.isOpen());
    QCOMPARE(fileHash(path), before);
}

void StoreTest::worksOnADatabaseItDidNotMake() {
    TestShop shop;
    const QString path = shop.folder() + QStringLiteral("/foreign.db");
    makeForeignDatabase(path);
    Store store;
    store.open(path);
    const std::optional<Article> article = store.findArticle(7);
    QVERIFY(article.has_value());
    QCOMPARE(article->name, QStringLiteral("可乐"));
    QVERIFY(!store.findPendingLine(7, QStringLiteral("Default")).has_value());
    store.insertPendingLine(7, QStringLiteral("Default"));
    // The insert makes a line of quantity 1 and this adds one, hence the 2.0 expected below. The
    // lookup may be dereferenced unchecked because the line was inserted just before.
    store.countUpPendingLine(*store.findPendingLine(7, QStringLiteral("Default")));
    const QList<PendingLine> lines = store.pendingLines(QStringLiteral("Default"));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().quantity, 2.0);
    QCOMPARE(lines.first().article->price, 2.5);
    store.addTakings(QStringLiteral("20260105"), 5);
    QCOMPARE(store.takingsSumAll(), 5.0);
}

void StoreTest::createEmptyRefusesAnExistingFile() {
    TestShop shop;
    const QByteArray before = fileHash(shop.databasePath());
    QVERIFY_THROWS_EXCEPTION(Failure, Store::createEmpty(shop.databasePath()));
    QCOMPARE(fileHash(shop.databasePath()), before);
}

void StoreTest::valuesNeverChangeAStatement() {
    TestShop shop;
    Store store;
    store.open(shop.databasePath());
    // Both kinds of quotes, a percent sign, a statement end and a comment mark: pasted into the
    // text of a statement they would change it, bound as a value they are just a name.
    const QString name = QStringLiteral("O'Brien \"特价\" 100% ; DROP TABLE 商品; --");
    store.insertArticle({5, name, 1.5});
    QCOMPARE(store.findArticle(5)->name, name);
    // The argument is a LIKE pattern whose percent signs stay wildcards, so this finds names with
    // an apostrophe anywhere in them. The one article stored has both the apostrophe and the word
    // DROP.
    QCOMPARE(store.articlesNamedLike(QStringLiteral("%'%")).size(), 1);
    QCOMPARE(store.articlesNamedLike(QStringLiteral("%DROP%")).size(), 1);
    // Pasted into a WHERE clause this would hold for every row and delete the line of Default too.
    // As a bound value it is the name of an operator without lines, so the counts stay 1 and 0.
    const QString operatorName = QStringLiteral("x' OR '1'='1");
    store.insertPendingLine(5, QStringLiteral("Default"));
    store.deletePendingLines(operatorName);
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 1);
    QCOMPARE(store.pendingLineCount(operatorName), 0);
}

// Numbers are not unique in 商品. Lookup and update take the row stored first, while deleting takes
// every row of the number.
void StoreTest::aNumberNamesTheFirstArticleStoredWithIt() {
    TestShop shop;
    shop.addArticle(3, QStringLiteral("第一"), 1);
    shop.addArticle(3, QStringLiteral("第二"), 2);
    Store store;
    store.open(shop.databasePath());
    QCOMPARE(store.findArticle(3)->name, QStringLiteral("第一"));
    QVERIFY(store.updateArticle(3, QStringLiteral("改"), 9));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品名, 单价 FROM 商品 ORDER BY rowid")),
             QList<QVariantList>({{QStringLiteral("改"), 9.0}, {QStringLiteral("第二"), 2.0}}));
    // The result tells whether an article was there to change; no row is added for the unknown
    // number 4.
    QVERIFY(!store.updateArticle(4, QStringLiteral("无"), 1));
    store.deleteArticles(3);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 商品")).toInt(), 0);
}

// On a shared database another till's line of the same number is another customer's sale.
void StoreTest::pendingLineLookupSeesOnlyTheOperatorsLines() {
    TestShop shop;
    shop.addPendingLine(8, QStringLiteral("Other"), 4);
    Store store;
    store.open(shop.databasePath());
    QVERIFY(!store.findPendingLine(8, QStringLiteral("Default")).has_value());
    // Added behind the back of the store that is already open, whose next lookup has to find it.
    shop.addPendingLine(8, QStringLiteral("Default"), 2);
    const std::optional<Store::RowId> line = store.findPendingLine(8, QStringLiteral("Default"));
    QVERIFY(line.has_value());
    // Counting goes by the row id just found and not by the number, so 2 becomes 3 for Default
    // while the 4 of the other operator stays.
    store.countUpPendingLine(*line);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 操作员, 数量 FROM 临时 ORDER BY rowid")),
             QList<QVariantList>({{QStringLiteral("Other"), 4}, {QStringLiteral("Default"), 3}}));
}

void StoreTest::pendingLinesFollowTheStoresOwnChanges_data() {
    using Change = std::function<void(Store&)>;
    QTest::addColumn<Change>("change");
    // Whether the lines read afterwards differ from those read before.
    QTest::addColumn<bool>("changed");
    QTest::newRow("a price and a name changed by the edit window")
        << Change([](Store& store) { QVERIFY(store.updateArticle(1, QStringLiteral("黑可乐"), 9.5)); }) << true;
    QTest::newRow("an article deleted by the delete window")
        << Change([](Store& store) { store.deleteArticles(2); }) << true;
    // Number 5 is pending without an article, so its text goes from "5 x1 (none)" to "5 x1 盐 1.5".
    QTest::newRow("an article added for a line that named none") << Change([](Store& store) {
        store.insertArticle({5, QStringLiteral("盐"), 1.5});
    }) << true;
    QTest::newRow("an import that replaces an article") << Change([](Store& store) {
        store.beginImport();
        QVERIFY(store.replaceImportedArticle({3, QStringLiteral("新面包"), 6}));
        store.commitImport();
    }) << true;
    // The read inside the import sees the uncommitted name. After the rollback the store must not
    // go on showing what it read then, so the lines have to equal those from before.
    QTest::newRow("an import rolled back after the lines were read inside it") << Change([](Store& store) {
        store.beginImport();
        QVERIFY(store.replaceImportedArticle({1, QStringLiteral("未导入"), 7}));
        QVERIFY(linesSaid(store.pendingLines(QStringLiteral("Default"))).join(u',').contains(u"未导入"));
        store.rollbackImport();
    }) << false;
    QTest::newRow("a line counted up") << Change([](Store& store) {
        store.countUpPendingLine(*store.findPendingLine(2, QStringLiteral("Default")));
    }) << true;
}

// The store's own writes to the catalogue show in the pending lines it reads next, as they
// show to a store that reads the file afresh.
void StoreTest::pendingLinesFollowTheStoresOwnChanges() {
    QFETCH(std::function<void(Store&)>, change);
    QFETCH(bool, changed);
    TestShop shop;
    shop.addArticle(1, QStringLiteral("可乐"), 2.5);
    shop.addArticle(2, QStringLiteral("糖"), 0.125);
    shop.addArticle(3, QStringLiteral("面包"), 4);
    for (int number : {1, 2, 3, 5})
        shop.addPendingLine(number, QStringLiteral("Default"), 1);
    Store store;
    store.open(shop.databasePath());
    // Reading once before the change matters: anything the store keeps from this read would be out
    // of date after the change, and the last comparison would show it.
    const QStringList before = linesSaid(store.pendingLines(QStringLiteral("Default")));
    change(store);
    Store fresh;
    fresh.open(shop.databasePath(), Store::Access::ReadOnly);
    const QStringList expected = linesSaid(fresh.pendingLines(QStringLiteral("Default")));
    // Guards the data row itself: a change that unexpectedly does nothing would otherwise let the
    // last comparison pass without proving anything.
    QCOMPARE(expected != before, changed);
    QCOMPARE(linesSaid(store.pendingLines(QStringLiteral("Default"))), expected);
}

void StoreTest::takingsAreCreatedThenAddedTo() {
    TestShop shop;
    Store store;
    store.open(shop.databasePath());
    store.addTakings(QStringLiteral("20260105"), 12.5);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩")),
             QList<QVariantList>({{QStringLiteral("20260105"), 12.5}}));
    // The second amount of a day goes into its existing row, 12.5 + 7.25 = 19.75, while another
    // day gets a row of its own.
    store.addTakings(QStringLiteral("20260105"), 7.25);
    store.addTakings(QStringLiteral("20260106"), 1);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 日期, 销售额 FROM 业绩 ORDER BY rowid")),
             QList<QVariantList>({{QStringLiteral("20260105"), 19.75}, {QStringLiteral("20260106"), 1.0}}));
    // Days are searched by patterns such as 202601%, so the day has to be stored as text and not
    // as the number 20260105.
    QCOMPARE(shop.value(QStringLiteral("SELECT typeof(日期) FROM 业绩 LIMIT 1")).toString(), QStringLiteral("text"));
}

void StoreTest::emptyTakingsCountZeroAndTextIsRefused() {
    TestShop shop;
    // A day's row without an amount. In SQL a null plus 3 stays null, so the store has to count it
    // as 0 to arrive at 3.
    shop.addTakings(QStringLiteral("20260105"), QVariant());
    Store store;
    store.open(shop.databasePath());
    store.addTakings(QStringLiteral("20260105"), 3);
    QCOMPARE(store.firstTakingsOf(QStringLiteral("20260105")), std::optional<double>(3));
    shop.addTakings(QStringLiteral("20260106"), 4.5);
    QCOMPARE(store.takingsSumLike(QStringLiteral("202601%")), 7.5);
    // SQLite keeps 'abc' as text even in a numeric column, and its own sum() would quietly count
    // it as 0. The store has to throw instead of giving a wrong total.
    shop.exec(QStringLiteral("INSERT INTO 业绩 (日期, 销售额) VALUES ('20260107', 'abc')"));
    QVERIFY_THROWS_EXCEPTION(Failure, store.takingsSumAll());
}

using StoreStep = std::function<void(Store&)>;

void StoreTest::aMissingTableIsReportedByName_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<StoreStep>("step");
    QTest::newRow("adding an article names 商品") << u"商品"_qs << StoreStep([](Store& s) {
        s.insertArticle({1, {}, 1});
    });
    QTest::newRow("changing an article names 商品")
        << u"商品"_qs << StoreStep([](Store& s) { s.updateArticle(1, {}, 1); });
    QTest::newRow("deleting articles names 商品") << u"商品"_qs << StoreStep([](Store& s) { s.deleteArticles(1); });
    QTest::newRow("the name search names 商品")
        << u"商品"_qs << StoreStep([](Store& s) { s.articlesNamedLike(u"%"_qs); });
    QTest::newRow("the scan's lookup names 商品") << u"商品"_qs << StoreStep([](Store& s) { s.findArticle(1); });
    QTest::newRow("counting pending lines names 临时")
        << u"临时"_qs << StoreStep([](Store& s) { s.pendingLineCount(u"Default"_qs); });
    QTest::newRow("deleting pending lines names 临时")
        << u"临时"_qs << StoreStep([](Store& s) { s.deletePendingLines(u"Default"_qs); });
    QTest::newRow("adding takings names 业绩")
        << u"业绩"_qs << StoreStep([](Store& s) { s.addTakings(u"20260105"_qs, 1); });
    QTest::newRow("the day's takings name 业绩")
        << u"业绩"_qs << StoreStep([](Store& s) { s.firstTakingsOf(u"20260105"_qs); });
}

// A statement on a table dropped since the store opened fails with the engine's own reason,
// not with a parameter count mismatch of a statement whose prepare failed unnoticed.
void StoreTest::aMissingTableIsReportedByName() {
    QFETCH(QString, table);
    QFETCH(StoreStep, step);
    TestShop shop;
    Store store;
    store.open(shop.databasePath());
    // Dropped after the opening, since open refuses a database that lacks a shop table. The
    // statement run next has to use a table that is still there: 临时 when 业绩 is gone, otherwise 业绩.
    shop.exec(u"DROP TABLE "_qs + table);
    // A statement on another table makes the connection read the changed schema, so that the
    // step's statement fails when it is prepared.
    if (table == u"业绩")
        store.pendingLineCount(u"Default"_qs);
    else
        store.takingsSumAll();
    try {
        step(store);
        QFAIL("the step did not fail");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(u"no such table: "_qs + table), qPrintable(failure.message()));
        QVERIFY2(!failure.message().contains(u"mismatch"_qs), qPrintable(failure.message()));
    }
}

// The journal cannot be made (a folder stands in its place): the schema's transaction fails
// after the file was created, and the file goes again.
void StoreTest::createEmptyThatFailsLeavesNoFile() {
    // A bare folder instead of a TestShop, which already has a database at its path.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"数据库.mdb"_qs);
    // SQLite names its rollback journal after the database file with -journal added, so this
    // folder takes exactly that name.
    QVERIFY(QDir(dir.path()).mkdir(u"数据库.mdb-journal"_qs));
    try {
        Store::createEmpty(path);
        QFAIL("the creation did not fail");
    } catch (const Failure& failure) {
        QVERIFY2(failure.message().contains(u"无法创建数据库: "_qs + path), qPrintable(failure.message()));
    }
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(dir.path()).rmdir(u"数据库.mdb-journal"_qs));
    // With the obstacle gone the same path works. A file left by the failed attempt would make
    // this call throw, as an existing file is refused.
    Store::createEmpty(path);
    Store store;
    store.open(path);
    QCOMPARE(store.takingsSumAll(), 0.0);
}

// The goods tool's lookup reads in transactions of its own: one that a bad row stops midway
// is ended, so that the till's writes are not kept waiting behind it.
void StoreTest::aLookupThatFailsLeavesNoTransactionOpen() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    shop.addArticle(3, QStringLiteral("盐"), 2);
    // The price is text, so reading this row as an article fails. It has a good article on either
    // side of its number.
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (2, '坏', 'abc')"));
    Store store;
    store.open(shop.databasePath());
    QVERIFY_THROWS_EXCEPTION(Failure, store.existingGoodsNumbers({2}));

    {
        QSqlDatabase till = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("till"));
        till.setDatabaseName(shop.databasePath());
        QVERIFY(till.open());
        QSqlQuery write(till);
        // Deleting needs SQLite's write lock. With a rollback journal, a read transaction still
        // open in the store would keep this from being committed, and exec would report the
        // database as locked.
        QVERIFY2(write.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = 2")),
                 qPrintable(write.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("till"));
    // The store is usable again after its failure, now that the bad row is gone.
    QCOMPARE(store.existingGoodsNumbers({1}), std::vector<double>{1});
}

// Makes an application object without a GUI, which is enough here because no test uses a widget.
QTEST_GUILESS_MAIN(StoreTest)
#include "tst_store.moc"
