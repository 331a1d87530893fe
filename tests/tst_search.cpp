#include "app/program.h"
#include "catalogue/search.h"
#include "platform/widgets.h"
#include "support/testshop.h"
#include "support/windowcontrols.h"

#include <QTest>
#include <QTreeView>

namespace {

struct SearchFixture {
    SearchFixture() {
        shop.addArticle(12, QStringLiteral("可口可乐 330ml"), 3.5);
        shop.addArticle(13, QStringLiteral("乐可"), 1);
        shop.addArticle(14, QStringLiteral("O'Neil \"特价\" 茶"), 2);
        shop.addArticle(15, QStringLiteral("绿　茶"), 4); // a full-width blank between the words
        shop.addArticle(16, QStringLiteral("绿 茶"), 4);
        shop.addArticle(17, QStringLiteral("雪碧100%"), 2);
        shop.addArticle(-3, QStringLiteral(""), 0.125);
        if (!program.start())
            qFatal("start-up failed");
    }
    Search* window() { return program.catalogue().search(); }
    QTreeView* list() { return control<QTreeView>(*window(), "bg"); }
    void search(const QString& keys) {
        shop.dialogs.textAnswers = {keys};
        control<QAction>(program.main(), "查号")->trigger();
    }
    // The names the list shows, in its order.
    QStringList names() { return columnTexts(QStringLiteral("商品名称")); }
    QStringList columnTexts(const QString& key) {
        QStringList texts;
        const QAbstractItemModel* rows = list()->model();
        const int column = keyedColumn(list(), key);
        for (int row = 0; row < rows->rowCount(); ++row)
            texts << rows->index(row, column).data().toString();
        return texts;
    }

    TestShop shop;
    Program program{shop.platform, shop.folder()};
};

} // namespace

class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void windowShowsNumberNameAndPrice();
    void keywordsMatchInTheOrderTyped_data();
    void keywordsMatchInTheOrderTyped();
    void secondSearchOnlyBringsTheWindowToTheFront();
    void aDatabaseFailureInTheLoadIsReported();
    void aLongResultIsCountedAtOnceAndReadAsShown();
};

void SearchTest::windowShowsNumberNameAndPrice() {
    SearchFixture f;
    f.search(QStringLiteral("可口"));
    QCOMPARE(f.shop.dialogs.shown.first().text, QStringLiteral("请输入商品关键字"));
    QCOMPARE(f.shop.dialogs.shown.first().title, QStringLiteral("查号"));
    Search* window = f.window();
    QTreeView* list = control<QTreeView>(*window, "bg");
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("查号"));
    QCOMPARE(window->parentWidget(), nullptr);
    QCOMPARE(window->size(), QSize(313, 353));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(list->objectName(), QStringLiteral("bg"));
    QCOMPARE(list->geometry(), QRect(0, 0, 313, 353));
    const QAbstractItemModel* rows = list->model();
    QStringList headers;
    for (int column = 0; column < rows->columnCount(); ++column)
        headers << rows->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价")}));
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral(" 12"));
    QCOMPARE(rows->index(0, 1).data().toString(), QStringLiteral("可口可乐 330ml"));
    QCOMPARE(rows->index(0, 2).data().toString(), QStringLiteral("3.50"));
    QVERIFY(f.shop.dialogs.messageTexts().isEmpty());
}

void SearchTest::keywordsMatchInTheOrderTyped_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("names");
    const QStringList all = {QStringLiteral("可口可乐 330ml"),
                             QStringLiteral("乐可"),
                             QStringLiteral("O'Neil \"特价\" 茶"),
                             QStringLiteral("绿　茶"),
                             QStringLiteral("绿 茶"),
                             QStringLiteral("雪碧100%"),
                             QString()};
    QTest::newRow("two keywords in order find the name")
        << QStringLiteral("可 乐") << QStringList{QStringLiteral("可口可乐 330ml")};
    QTest::newRow("the other order finds only the name that holds it")
        << QStringLiteral("乐 可") << QStringList{QStringLiteral("乐可")};
    QTest::newRow("blanks only list every article") << QStringLiteral("   ") << all;
    QTest::newRow("a cancelled box lists every article") << QString() << all;
    QTest::newRow("blanks around and between keywords change nothing")
        << QStringLiteral("  可  330ml ") << QStringList{QStringLiteral("可口可乐 330ml")};
    QTest::newRow("an apostrophe and quotes match themselves")
        << QStringLiteral("O'Neil \"特价\"") << QStringList{QStringLiteral("O'Neil \"特价\" 茶")};
    QTest::newRow("a full-width blank is no separator")
        << QStringLiteral("绿　茶") << QStringList{QStringLiteral("绿　茶")};
    QTest::newRow("a blank finds both kinds of blank")
        << QStringLiteral("绿 茶") << QStringList{QStringLiteral("绿　茶"), QStringLiteral("绿 茶")};
    QTest::newRow("a typed % keeps its meaning") << QStringLiteral("雪%%") << QStringList{QStringLiteral("雪碧100%")};
    QTest::newRow("no match leaves the list empty") << QStringLiteral("咖啡") << QStringList();
}

void SearchTest::keywordsMatchInTheOrderTyped() {
    QFETCH(QString, keys);
    QFETCH(QStringList, names);
    SearchFixture f;
    f.search(keys);
    QCOMPARE(f.window()->Keys, keys);
    QCOMPARE(f.names(), names);
    QCOMPARE(f.shop.value(QStringLiteral("SELECT count(*) FROM 商品")).toInt(), 7);
}

void SearchTest::secondSearchOnlyBringsTheWindowToTheFront() {
    SearchFixture f;
    f.search(QStringLiteral("可口"));
    Search* first = f.window();
    f.shop.addArticle(20, QStringLiteral("可口糖"), 1);
    f.search(QStringLiteral("茶"));
    QCOMPARE(f.window(), first);
    QCOMPARE(f.names(), QStringList{QStringLiteral("可口可乐 330ml")});

    QVERIFY(first->close());
    QTRY_COMPARE(f.window(), nullptr);
    f.search(QStringLiteral("可口"));
    QCOMPARE(f.names(), QStringList({QStringLiteral("可口可乐 330ml"), QStringLiteral("可口糖")}));
    QCOMPARE(f.columnTexts(QStringLiteral("商品编号")).at(1), QStringLiteral(" 20"));
}

// The list is not shown half-filled: the failure is reported and no window stays.
void SearchTest::aDatabaseFailureInTheLoadIsReported() {
    SearchFixture f;
    f.shop.exec(QStringLiteral("DROP TABLE 商品"));
    f.search(QStringLiteral("可乐"));
    QCOMPARE(f.shop.exit.statuses, QList<int>{1});
    const QStringList messages = f.shop.dialogs.messageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(f.shop.missingTableReason(QStringLiteral("商品"))),
             qPrintable(messages.first()));
    QCOMPARE(f.window(), nullptr);
}

// More hits than one page: all of them are rows from the start, each page read when the list
// first shows it; an article deleted before its page is read leaves its row empty.
void SearchTest::aLongResultIsCountedAtOnceAndReadAsShown() {
    SearchFixture f;
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        f.shop.addArticle(1000 + i, QStringLiteral("整箱%1").arg(i), 1);
        expected << QStringLiteral("整箱%1").arg(i);
    }
    f.search(QStringLiteral("整箱"));
    QCOMPARE(f.list()->model()->rowCount(), 150);
    f.shop.exec(QStringLiteral("DELETE FROM 商品 WHERE 商品编号 = 1149"));
    expected.last().clear();
    QCOMPARE(f.names(), expected);
    QCOMPARE(f.columnTexts(QStringLiteral("商品编号")).at(70), QStringLiteral(" 1070"));
    QVERIFY(f.shop.dialogs.messageTexts().isEmpty());
}

QTEST_MAIN(SearchTest)
#include "tst_search.moc"
