/*
 * Checks that the store's search by name gives the same articles, in the same order, as a plain
 * LIKE over 商品. A typical test fills a TestShop, opens a Store on its database, turns typed keys
 * into a pattern with patternOf and compares namesFound, which asks the store, with namesLike,
 * which asks the test's own connection. LIKE thus sets the expected answer, and few names are
 * written out. Other tests change the catalogue by different routes, or drop or empty the index,
 * and then check what the search finds and what opening the database restores. The shop may sit in
 * a file or on a server, and tests that fit only one of them skip on the other.
 */
#include "app/program.h"
#include "backup/backupfiles.h"
#include "store/store.h"
#include "support/testshop.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <memory>

namespace {

// A catalogue as a shop has one, Chinese and Latin names mixed, with the characters a
// pattern treats apart (blanks, "%", "_", quotes), one outside the Basic Multilingual Plane
// and one name longer than any the index splits.
void addCatalogue(TestShop& shop) {
    // Five origins, five kinds, six products and five sizes make 750 names, numbered with the size
    // turning fastest: 1 is 四川香辣牛肉面 500毫升, 5 the same with 2.5L, 6 is 四川香辣可乐 500毫升. Tests below
    // change articles 1 to 5 and 7 by number, so reordering these lists changes what they touch.
    const QStringList origins = {QStringLiteral("四川"), QStringLiteral("云南"), QStringLiteral("Coca"),
                                 QStringLiteral("COLA"), QStringLiteral("北京")};
    const QStringList kinds = {QStringLiteral("香辣"), QStringLiteral("原味"), QStringLiteral("Light"),
                               QStringLiteral("无糖_"), QStringLiteral("\"特价\"")};
    const QStringList products = {QStringLiteral("牛肉面"),    QStringLiteral("可乐"), QStringLiteral("Cola"),
                                  QStringLiteral("O'Neil 茶"), QStringLiteral("面"),   QStringLiteral("𠀀饼")};
    const QStringList sizes = {QStringLiteral(" 500毫升"), QStringLiteral("100%"), QString(), QStringLiteral("　1升"),
                               QStringLiteral(" 2.5L")};
    int number = 1;
    // One transaction for the 752 inserts; without it the database would commit after each of
    // them.
    shop.exec(QStringLiteral("BEGIN"));
    for (const QString& origin : origins)
        for (const QString& kind : kinds)
            for (const QString& product : products)
                for (const QString& size : sizes) {
                    shop.addArticle(number, origin + kind + product + size, 0.5 + number % 7);
                    ++number;
                }
    // Number 751 has 1,202 characters, and 长尾巴 stands only in its last three, so a keyword can be
    // aimed at the tail.
    shop.addArticle(number++, QString(1200, u'长') + QStringLiteral("尾巴"), 1);
    shop.addArticle(number++, QString(), 1);
    shop.exec(QStringLiteral("COMMIT"));
}

// A catalogue large enough that the search samples the index's lists before it asks: names
// of a place, a kind, a product and a size, where a size or a place is in every fifth or
// tenth name and some names hold a keyword's pairs of characters apart.
void addLargeCatalogue(TestShop& shop, int articles) {
    // Builds a CASE that maps 0, 1, 2 and so on to the parts in order. The parts go between quotes
    // unescaped, so none may hold an apostrophe. There is no ELSE: a number past the last part
    // would give NULL, and || would then make the whole name NULL, so the divisor in each
    // expression below has to match its list's length.
    auto choice = [](const QString& of, const QStringList& parts) {
        QString text = QStringLiteral("CASE %1").arg(of);
        for (qsizetype i = 0; i < parts.size(); ++i)
            text += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(parts.at(i));
        return text + QStringLiteral(" END");
    };
    const QStringList places = {QStringLiteral("四川"), QStringLiteral("云南"), QStringLiteral("北京"),
                                QStringLiteral("上海"), QStringLiteral("广东"), QStringLiteral("山东"),
                                QStringLiteral("湖南"), QStringLiteral("福建"), QStringLiteral("浙江"),
                                QStringLiteral("江苏")};
    const QStringList kinds = {QStringLiteral("香辣"),   QStringLiteral("原味"), QStringLiteral("无糖"),
                               QStringLiteral("低脂"),   QStringLiteral("特级"), QStringLiteral("经典"),
                               QStringLiteral("家庭装"), QStringLiteral("清爽"), QStringLiteral("浓香"),
                               QStringLiteral("麻辣"),   QStringLiteral("酸辣"), QStringLiteral("五香"),
                               QStringLiteral("Light"),  QStringLiteral("Zero"), QStringLiteral("特价")};
    const QStringList products = {QStringLiteral("牛肉面"),   QStringLiteral("鸡肉面"),     QStringLiteral("牛肉干"),
                                  QStringLiteral("面包"),     QStringLiteral("可乐"),       QStringLiteral("Cola"),
                                  QStringLiteral("牛奶"),     QStringLiteral("茶"),         QStringLiteral("酸奶"),
                                  QStringLiteral("牛肉炒面"), QStringLiteral("辣牛肉配面"), QStringLiteral("肉面饼"),
                                  QStringLiteral("方便面"),   QStringLiteral("薯片"),       QStringLiteral("饼干")};
    const QStringList sizes = {QStringLiteral(" 500毫升"),
                               QStringLiteral(" 250克"),
                               QStringLiteral(" 1升"),
                               QStringLiteral(" 500克"),
                               QString(),
                               QStringLiteral(" 100%"),
                               QStringLiteral(" 2.5L")};
    // Number 163, for instance, gives 163 % 10 = 3, 16 % 15 = 1, 163 / 150 = 1 and 163 % 7 = 2,
    // hence 上海原味鸡肉面 1升. Place, kind and product repeat every 2,250 articles and the size every 7,
    // so a full name comes back every 15,750. The four expressions go into one arg() call, which
    // fills its places in a single pass and does not search the inserted text for further
    // placeholders.
    shop.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO 商品 (商品编号, 商品名, 单价) SELECT i, (%2) || (%3) || (%4) || (%5), 1 FROM n")
            .arg(articles)
            .arg(choice(QStringLiteral("i % 10"), places), choice(QStringLiteral("(i / 10) % 15"), kinds),
                 choice(QStringLiteral("(i / 150) % 15"), products), choice(QStringLiteral("i % 7"), sizes)));
}

// What the plain LIKE finds, in table order, read on the test's own connection.
QStringList namesLike(TestShop& shop, const QString& pattern) {
    // Number and name are joined into one string, so that comparing two lists also catches equal
    // names under other numbers, a wrong order and a repeated row.
    QStringList names;
    for (const QVariantList& row :
         shop.rows(QStringLiteral("SELECT 商品编号, 商品名 FROM 商品 WHERE 商品名 LIKE ? ORDER BY rowid"), {pattern}))
        names << row.at(0).toString() + u' ' + row.at(1).toString();
    return names;
}

// The store's answer in the form namesLike gives. It is not sorted here, so the store has to
// return table order itself.
QStringList namesFound(Store& store, const QString& pattern) {
    QStringList names;
    for (const Article& article : store.articlesNamedLike(pattern))
        names << QString::number(article.number) + u' ' + article.name;
    return names;
}

// Blanks become % and both ends get one: 四川 牛肉 毫升 gives %四川%牛肉%毫升%, and an empty text gives %%,
// which matches any name. A % or _ in the keys stays a wildcard. The copy is needed because
// replace() changes the string it is called on.
QString patternOf(const QString& keys) {
    return u'%' + QString(keys).replace(u' ', u'%') + u'%';
}

// The triggers hang on 商品, so dropping the index's tables alone would leave them there, and the
// next change of an article would fail on the missing table. The five statements take away nine
// parts, because 商品名索引 takes its own four tables with it.
const QStringList dropIndex = {QStringLiteral("DROP TRIGGER 商品名索引_加入"),
                               QStringLiteral("DROP TRIGGER 商品名索引_删除"),
                               QStringLiteral("DROP TRIGGER 商品名索引_修改"), QStringLiteral("DROP TABLE 商品名索引"),
                               QStringLiteral("DROP TABLE 商品名位置")};
const QStringList dropJournal = {QStringLiteral("DROP TABLE 销售单"), QStringLiteral("DROP TABLE 销售明细")};

// Counts the schema entries whose name starts with 商品名. -1 means the file could not be opened or
// asked, which keeps a failure apart from a database without the index, where the count is 0.
int indexParts(const QString& path) {
    int count = -1;
    {
        // db and query have to be gone before removeDatabase, or Qt warns that the connection is
        // still in use; hence the inner block.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count-parts"));
        db.setDatabaseName(path);
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '商品名%'")) &&
            query.next())
            count = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count-parts"));
    return count;
}

} // namespace

// Apart from the large catalogue, each test makes its own TestShop, so its changes do not reach
// another test. The shop is declared before the stores opened on it and therefore outlives them.
class NameSearchTest : public QObject {
    Q_OBJECT
private slots:
    void theIndexFindsWhatLikeFinds_data();
    void theIndexFindsWhatLikeFinds();
    void theIndexOfALargeCatalogueFindsWhatLikeFinds_data();
    void theIndexOfALargeCatalogueFindsWhatLikeFinds();
    void theIndexFollowsEveryChangeOfTheCatalogue();
    void aLargeImportKeepsItsOrderAndTheIndex();
    void anotherSqliteConnectionChangesTheCatalogue();
    void theIndexIsWhatAnswers();
    void theTillGivesAnOlderDatabaseTheIndex_data();
    void theTillGivesAnOlderDatabaseTheIndex();
    void aDatabaseOpenedForReadingSearchesWithoutTheIndex();
    void aServerDatabaseWithoutTheIndexIsGivenIt();

private:
    // Kept from the first row of the large catalogue's test to the last, which works because the
    // rows only read it.
    std::unique_ptr<TestShop> m_largeShop;
};

void NameSearchTest::theIndexFindsWhatLikeFinds_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("one Chinese character") << QStringLiteral("面");
    QTest::newRow("two Chinese characters") << QStringLiteral("牛肉");
    QTest::newRow("three Chinese characters") << QStringLiteral("牛肉面");
    QTest::newRow("a long keyword") << QStringLiteral("四川香辣牛肉面 500毫升");
    QTest::newRow("several keywords in order") << QStringLiteral("四川 牛肉 毫升");
    // The pattern is %牛肉%四川%, and as the origin stands before the product in each name, both sides
    // come out empty.
    QTest::newRow("keywords in the other order find only names that hold them so") << QStringLiteral("牛肉 四川");
    QTest::newRow("Latin letters in another case") << QStringLiteral("cola");
    QTest::newRow("one Latin letter") << QStringLiteral("L");
    QTest::newRow("an underscore stands for any one character") << QStringLiteral("牛_面");
    // The typed underscore is a wildcard that here falls on a real one: 无糖_可乐, from five origins
    // in five sizes, makes 25 names.
    QTest::newRow("an underscore typed finds a name with one and others") << QStringLiteral("糖_可");
    QTest::newRow("a percent sign typed stands for any run") << QStringLiteral("云南%可乐");
    QTest::newRow("a percent sign at the end of a keyword") << QStringLiteral("100%");
    QTest::newRow("quotes and an apostrophe match themselves") << QStringLiteral("\"特价\"O'Neil");
    QTest::newRow("a full-width blank is a character of the keyword") << QStringLiteral("茶　1升");
    QTest::newRow("a character outside the basic plane") << QStringLiteral("𠀀");
    // Two characters to LIKE but three UTF-16 units in a QString, so a length taken from the
    // QString would count this keyword among those of three characters.
    QTest::newRow("two characters, one outside the basic plane") << QStringLiteral("𠀀饼");
    QTest::newRow("the tail of a name longer than the index splits") << QStringLiteral("长尾巴");
    QTest::newRow("blanks only list every article") << QStringLiteral("   ");
    QTest::newRow("nothing typed lists every article") << QString();
    QTest::newRow("wildcards alone list every article") << QStringLiteral("%_");
    QTest::newRow("a keyword no name holds") << QStringLiteral("咖啡");
    QTest::newRow("characters every name lacks in this order") << QStringLiteral("面牛");
}

void NameSearchTest::theIndexFindsWhatLikeFinds() {
    QFETCH(QString, keys);
    TestShop shop;
    addCatalogue(shop);
    Store store;
    store.open(shop.databasePath());
    // A store without the index can still answer, so without this check the comparison below could
    // pass with the index unused.
    QVERIFY(store.hasNameIndex());
    QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

void NameSearchTest::theIndexOfALargeCatalogueFindsWhatLikeFinds_data() {
    QTest::addColumn<QString>("keys");
    QTest::newRow("one Chinese character") << QStringLiteral("饼");
    // The pair also arises where a kind meets a product, as in 香辣牛肉面, besides standing inside
    // 辣牛肉配面.
    QTest::newRow("two Chinese characters") << QStringLiteral("辣牛");
    // These parts meet only where the number divides by both 2,250 and 7, that is at 15750, 31500,
    // 47250 and 63000: four names out of 70,000.
    QTest::newRow("a long keyword of common pairs") << QStringLiteral("四川香辣牛肉面 500毫升");
    // 特级辣牛肉配面 holds 辣牛 and 牛肉 but not 肉面, and 特级鸡肉面 holds 肉面 alone. A lookup by some of the pairs
    // can return such names, which the LIKE then has to drop.
    QTest::newRow("a keyword whose pairs also stand apart in other names") << QStringLiteral("辣牛肉面");
    QTest::newRow("several keywords in order") << QStringLiteral("香辣 牛肉面 毫升");
    QTest::newRow("keywords in the other order") << QStringLiteral("毫升 四川 香辣");
    QTest::newRow("Latin letters in another case") << QStringLiteral("light COLA 2.5l");
    // Finds 香辣牛肉面 and 香辣鸡肉面 alike. The underscore splits the keyword, which leaves 肉面 as its one
    // pair of known characters.
    QTest::newRow("an underscore stands for any one character") << QStringLiteral("辣_肉面");
    QTest::newRow("a percent sign typed stands for any run") << QStringLiteral("四川%面 100%");
    QTest::newRow("keywords no name holds together") << QStringLiteral("茶 牛肉面");
}

// Past the size from which the index's lists are sampled, only the rarer pairs are asked of
// the index: the LIKE still decides.
void NameSearchTest::theIndexOfALargeCatalogueFindsWhatLikeFinds() {
    QFETCH(QString, keys);
    // Made once for all the rows: the catalogue takes a second to write.
    if (!m_largeShop) {
        // The shop has to exist before it can say whether it is on a server; there it stays empty
        // and each row is skipped.
        m_largeShop = std::make_unique<TestShop>();
        if (!m_largeShop->onServer())
            addLargeCatalogue(*m_largeShop, 70000);
    }
    TestShop& shop = *m_largeShop;
    if (shop.onServer())
        QSKIP("the server's trigram index serves the LIKE itself");
    Store store;
    store.open(shop.databasePath());
    QVERIFY(store.hasNameIndex());
    QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

// The add and edit windows and the import change the catalogue through the store's plain
// statements: the triggers keep the index.
void NameSearchTest::theIndexFollowsEveryChangeOfTheCatalogue() {
    TestShop shop;
    addCatalogue(shop);
    Store store;
    store.open(shop.databasePath());
    // Articles 1, 2 and 3 begin with 四川, so after the update, the deletion and the replacement
    // that keyword has to find 147 names instead of 150. 羊肉 has to find both new articles, 90001
    // and 90002.
    store.insertArticle({90001, QStringLiteral("新疆羊肉串"), 5});
    QVERIFY(store.updateArticle(1, QStringLiteral("台式卤肉饭"), 12));
    store.deleteArticles(2);
    store.beginImport();
    store.addImportedArticle({90002, QStringLiteral("进口羊肉"), 30});
    QVERIFY(store.replaceImportedArticle({3, QStringLiteral("港式烧肉"), 9}));
    // The import has to be committed before the comparison: namesLike reads on another connection,
    // which does not see the rows of an open transaction.
    store.commitImport();
    for (const QString& keys : {QStringLiteral("羊肉"), QStringLiteral("肉"), QStringLiteral("卤肉饭"),
                                QStringLiteral("四川"), QStringLiteral("烧")})
        QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

// An import writes its articles many to a statement: more than two statements' worth, and
// one that replaces an article between them, come out in the file's order and indexed.
void NameSearchTest::aLargeImportKeepsItsOrderAndTheIndex() {
    TestShop shop;
    shop.addArticle(1, QStringLiteral("旧商品"), 1);
    Store store;
    store.open(shop.databasePath());
    // Article 1 is expected at the head under its new name: a replacement has to keep the row's
    // place, since namesLike sorts by rowid.
    QStringList expected{QStringLiteral("1 新商品")};
    store.beginImport();
    for (int i = 0; i < 2345; ++i) {
        // The numbers run from 100 to 2444, clear of article 1. The cast is there because braces
        // refuse to narrow an int that is not a constant.
        store.addImportedArticle({double(100 + i), QStringLiteral("导入%1号").arg(i), 2});
        expected << QStringLiteral("%1 导入%2号").arg(100 + i).arg(i);
        // By now 1,501 articles have been handed over, and 844 follow.
        if (i == 1500)
            QVERIFY(store.replaceImportedArticle({1, QStringLiteral("新商品"), 3}));
    }
    store.commitImport();
    QCOMPARE(namesLike(shop, QStringLiteral("%")), expected);
    // 2344号 is the last article of the import, which a batch left unwritten at the commit would
    // lose. 旧 has to find nothing, as the replaced name must leave the index too.
    for (const QString& keys :
         {QStringLiteral("导入"), QStringLiteral("2344号"), QStringLiteral("新"), QStringLiteral("旧")})
        QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

// The sqlite3 shell, a restore or a tool of another program writes through SQLite alone,
// without the till's process: the triggers run there too.
void NameSearchTest::anotherSqliteConnectionChangesTheCatalogue() {
    TestShop shop;
    if (shop.onServer())
        QSKIP("a connection of SQLite's own is one to a file");
    addCatalogue(shop);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(shop.databasePath()).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec stops at the first statement that fails, so the one status stands for all
    // three. Articles 4 and 5 were 四川香辣牛肉面 in two sizes, so 四川 面 has to go from 50 names to 48.
    const int status = sqlite3_exec(db,
                                    "INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (90003, '新疆馕', 3);"
                                    "UPDATE 商品 SET 商品名 = '东北酸菜' WHERE 商品编号 = 4;"
                                    "DELETE FROM 商品 WHERE 商品编号 = 5;",
                                    nullptr, nullptr, &error);
    // The message is copied before it is freed, and the connection is closed before the check,
    // which leaves the function on failure.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(status == SQLITE_OK, qPrintable(message));
    Store store;
    store.open(shop.databasePath());
    for (const QString& keys : {QStringLiteral("馕"), QStringLiteral("酸菜"), QStringLiteral("四川 面")})
        QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

// The search reads the index, not every name: emptied behind the store's back, it finds
// nothing for a keyword.
void NameSearchTest::theIndexIsWhatAnswers() {
    TestShop shop;
    if (shop.onServer())
        QSKIP("the server's own trigram index serves LIKE, and the server keeps it");
    addCatalogue(shop);
    Store store;
    store.open(shop.databasePath());
    // The keyword first finds 125 names, so the empty list further down comes from the emptied
    // index and not from the keyword.
    QVERIFY(!namesFound(store, patternOf(QStringLiteral("牛肉"))).isEmpty());
    // FTS5 takes a command as an insert into the column named after the table. delete-all clears
    // the index's entries and leaves 商品 as it is, so a search that read the names would still find
    // 牛肉.
    shop.exec(QStringLiteral("INSERT INTO 商品名索引 (商品名索引) VALUES ('delete-all')"));
    QCOMPARE(namesFound(store, patternOf(QStringLiteral("牛肉"))), QStringList());
}

void NameSearchTest::theTillGivesAnOlderDatabaseTheIndex_data() {
    // arrangement holds the statements that turn a new shop into the older one; partsBefore is
    // what indexParts must then count, first in the shop and later in its backup copy.
    QTest::addColumn<QStringList>("arrangement");
    QTest::addColumn<int>("partsBefore");
    QTest::newRow("a database from before the journal gets both after one copy") << dropIndex + dropJournal << 0;
    QTest::newRow("a database with the journal gets the index after a copy") << dropIndex << 0;
    // One of the nine parts gone leaves 8. Article 7, until then 四川香辣可乐100%, gets its new name
    // without the trigger, so the index still holds the old one: putting back the trigger alone
    // would not make 鸡翅 findable.
    QTest::newRow("an index that lost a trigger and missed a change is made again")
        << QStringList{QStringLiteral("DROP TRIGGER 商品名索引_修改"),
                       QStringLiteral("UPDATE 商品 SET 商品名 = '香辣鸡翅' WHERE 商品编号 = 7")}
        << 8;
}

void NameSearchTest::theTillGivesAnOlderDatabaseTheIndex() {
    QFETCH(QStringList, arrangement);
    QFETCH(int, partsBefore);
    TestShop shop;
    if (shop.onServer())
        QSKIP("the copy before the change is one of a file");
    addCatalogue(shop);
    for (const QString& statement : arrangement)
        shop.exec(statement);
    QCOMPARE(indexParts(shop.databasePath()), partsBefore);
    const QStringList before = namesLike(shop, QStringLiteral("%"));
    {
        // The start is what has to add the missing parts. The block ends the program before the
        // file is examined through other connections.
        Program program(shop.platform, shop.folder());
        QVERIFY(program.start());
    }
    // The positions, the index and its four tables, the three triggers.
    QCOMPARE(indexParts(shop.databasePath()), 9);
    QCOMPARE(namesLike(shop, QStringLiteral("%")), before);
    const QStringList copies = QDir(backupFolderOf(shop.databasePath())).entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    // The copy still has the old count, which shows that it was made before the index was touched.
    QCOMPARE(indexParts(QDir(backupFolderOf(shop.databasePath())).filePath(copies.first())), partsBefore);
    Store store;
    store.open(shop.databasePath());
    QVERIFY(store.hasNameIndex());
    QCOMPARE(store.journalState(), JournalState::Present);
    for (const QString& keys :
         {QStringLiteral("面"), QStringLiteral("香辣 牛肉面"), QStringLiteral("鸡翅"), QStringLiteral("cola")})
        QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

// The goods and sales tools open for reading: nothing is added, and the search still finds
// what LIKE finds, by reading every name.
void NameSearchTest::aDatabaseOpenedForReadingSearchesWithoutTheIndex() {
    TestShop shop;
    if (shop.onServer())
        QSKIP("an SQLite file from before the index");
    addCatalogue(shop);
    for (const QString& statement : dropIndex)
        shop.exec(statement);
    Store store;
    store.open(shop.databasePath(), Store::Access::ReadOnly);
    QVERIFY(!store.hasNameIndex());
    QCOMPARE(namesFound(store, patternOf(QStringLiteral("牛肉"))), namesLike(shop, patternOf(QStringLiteral("牛肉"))));
    // Counted after the search, so that a part added by either the opening or the search would
    // show.
    QCOMPARE(indexParts(shop.databasePath()), 0);
}

void NameSearchTest::aServerDatabaseWithoutTheIndexIsGivenIt() {
    TestShop shop;
    if (!shop.onServer())
        QSKIP("the file's case is theTillGivesAnOlderDatabaseTheIndex");
    addCatalogue(shop);
    shop.exec(QStringLiteral("DROP INDEX 商品_商品名"));
    // Limited to the current schema, so that an index of the same name in another schema is not
    // counted.
    const QString present = QStringLiteral(
        "SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = '商品_商品名'");
    QCOMPARE(shop.value(present).toInt(), 0);
    {
        // The reader has to come first: once the writable store below has made the index, nothing
        // could show whether opening for reading leaves the database alone.
        Store reader;
        reader.open(shop.databasePath(), Store::Access::ReadOnly);
        QVERIFY(!reader.hasNameIndex());
    }
    QCOMPARE(shop.value(present).toInt(), 0);
    Store store;
    store.open(shop.databasePath());
    QVERIFY(store.hasNameIndex());
    QCOMPARE(shop.value(present).toInt(), 1);
    for (const QString& keys : {QStringLiteral("面"), QStringLiteral("香辣 牛肉面"), QStringLiteral("Cola")})
        QCOMPARE(namesFound(store, patternOf(keys)), namesLike(shop, patternOf(keys)));
}

QTEST_MAIN(NameSearchTest)
#include "tst_namesearch.moc"
