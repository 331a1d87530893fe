/*
 * Shows the articles found for the keywords in a fixed window. The constructor builds only the
 * window and an empty list, so load() has to run before there are rows to see. load() turns the
 * keywords into a name pattern, gives the store's matching rows to a model the window owns, and
 * hangs that model on the list.
 */
#include "catalogue/search.h"

#include "catalogue/articlerows.h"
#include "platform/widgets.h"
#include "store/store.h"

#include <QTreeView>

Search::Search(Store& conn, const QString& Keys) : QWidget(nullptr), Keys(Keys), m_conn(conn) {
    setObjectName(QStringLiteral("Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("查号"));
    makeFixedDialogWindow(this, twipsSize(4695, 5295));
    bg = new QTreeView(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setAccessibleName(QStringLiteral("查号结果"));
    bg->setGeometry(twips(0, 0, 4695, 5295));
    bg->setFont(chineseFont(QStringLiteral("宋体"), 9));
    centreOnScreen(this);
}

QString namePattern(const QString& keys) {
    QString pattern = keys;
    pattern.replace(u' ', u'%');
    // "红 笔" becomes "%红%笔%"; empty keywords become "%%", which matches any name.
    return u'%' + pattern + u'%';
}

void Search::load() {
    auto* rows = new ArticleRows(
        m_conn, {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价")},
        m_conn.articleRowsNamedLike(namePattern(Keys)),
        [this](const QString& message) {
            // Queued, so that the receivers of readFailed run from the event loop and not inside
            // the read that failed.
            QMetaObject::invokeMethod(
                this, [=, this] { emit readFailed(message); }, Qt::QueuedConnection);
        },
        this);
    // An empty result has no row 0 whose page could be read.
    if (rows->rowCount() > 0)
        rows->readPageOf(0);
    bg->setModel(rows);
    setUpReportView(bg);
}
