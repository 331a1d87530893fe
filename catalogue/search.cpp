#include "catalogue/search.h"

#include "core/money.h"
#include "core/numbers.h"
#include "platform/widgets.h"
#include "store/store.h"

#include <QTreeWidget>

Search::Search(Store& conn) : QWidget(nullptr), m_conn(conn) {
    setObjectName(QStringLiteral("Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("查号"));
    makeFixedDialogWindow(this, twipsSize(4695, 5295));
    bg = new QTreeWidget(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setAccessibleName(QStringLiteral("查号结果"));
    bg->setGeometry(twips(0, 0, 4695, 5295));
    bg->setFont(chineseFont(QStringLiteral("宋体"), 9));
    centreOnScreen(this);
}

QString namePattern(const QString& keys) {
    QString pattern = keys;
    pattern.replace(u' ', u'%');
    return u'%' + pattern + u'%';
}

void Search::load() {
    setUpReportList(bg, {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价")});
    const int numberColumn = keyedColumn(bg, QStringLiteral("商品编号"));
    const int nameColumn = keyedColumn(bg, QStringLiteral("商品名称"));
    const int priceColumn = keyedColumn(bg, QStringLiteral("单价"));
    QList<QTreeWidgetItem*> items;
    for (const Article& article : m_conn.articlesNamedLike(namePattern(Keys))) {
        auto* item = new QTreeWidgetItem;
        item->setText(numberColumn, signedNumberText(article.number));
        item->setText(nameColumn, article.name);
        item->setText(priceColumn, moneyText(article.price));
        items.append(item);
    }
    bg->addTopLevelItems(items);
}
