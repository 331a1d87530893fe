// search: the search window's load for two keywords, against the same LIKE query through
// the sqlite3 C API.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "shopdata.h"

#include "core/money.h"
#include "core/numbers.h"
#include "platform/widgets.h"

#include <QApplication>

namespace {

// What the search window's load does: its pattern, the store's query, the list filled.
int loadSearchList(Store& conn, const QString& keys) {
    QString pattern = keys;
    pattern.replace(u' ', u'%');
    pattern = u'%' + pattern + u'%';
    QTreeWidget list;
    setUpReportList(&list, {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价")});
    const int numberColumn = keyedColumn(&list, QStringLiteral("商品编号"));
    const int nameColumn = keyedColumn(&list, QStringLiteral("商品名称"));
    const int priceColumn = keyedColumn(&list, QStringLiteral("单价"));
    QList<QTreeWidgetItem*> items;
    for (const Article& article : conn.articlesNamedLike(pattern)) {
        auto* item = new QTreeWidgetItem;
        item->setText(numberColumn, signedNumberText(article.number));
        item->setText(nameColumn, article.name);
        item->setText(priceColumn, moneyText(article.price));
        items.append(item);
    }
    list.addTopLevelItems(items);
    return list.topLevelItemCount();
}

void search(benchmark::State& state, qint64 articles) {
    BenchShop& shop = BenchShop::of(articles);
    const QString keys = shopdata::searchKeywords();
    const QString pattern = QStringLiteral("%") + QString(keys).replace(u' ', u'%') + QStringLiteral("%");
    PairedTiming timing;
    int listed = 0;
    int read = 0;
    for (auto _ : state) {
        const double caseSeconds = PairedTiming::seconds([&] { listed = loadSearchList(shop.main().conn, keys); });
        const double floorSeconds = PairedTiming::seconds([&] { read = shop.bare->search(pattern); });
        timing.add(state, caseSeconds, floorSeconds);
    }
    if (listed != read || listed == 0)
        state.SkipWithError("the window and the floor found different articles, or none");
    state.counters["rows"] = listed;
    timing.report(state);
}

} // namespace

void registerSearch(qint64 articles) {
    benchmark::RegisterBenchmark(QStringLiteral("search/articles:%1").arg(articles).toUtf8().constData(), search,
                                 articles)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
