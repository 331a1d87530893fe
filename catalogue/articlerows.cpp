/*
 * Serves a list view from a fixed list of row ids, whose texts are loaded by page on first use.
 * data calls textsOf, which has readPageOf fill m_pages and then picks the row from its page. A
 * page once loaded is not read again.
 */
#include "catalogue/articlerows.h"

#include "core/failure.h"
#include "core/money.h"
#include "core/numbers.h"

ArticleRows::ArticleRows(Store& conn, const QStringList& keys, QList<Store::RowId> rows,
                         std::function<void(const QString&)> failed, QObject* parent)
    : QAbstractTableModel(parent), m_conn(conn), m_keys(keys), m_rows(std::move(rows)), m_failed(std::move(failed)) {}

void ArticleRows::readPageOf(int row) const {
    const int page = row / Store::articlesPerPage;
    if (m_pages.contains(page))
        return;
    const qsizetype first = qsizetype(page) * Store::articlesPerPage;
    const QList<Store::RowId> rows = m_rows.mid(first, Store::articlesPerPage);
    const QList<std::pair<Store::RowId, Article>> found = m_conn.articlesOfRows(rows);
    // m_keys must hold all three headings, since the positions found here are used directly as
    // indexes.
    const int number = int(m_keys.indexOf(QStringLiteral("商品编号")));
    const int name = int(m_keys.indexOf(QStringLiteral("商品名称")));
    const int price = int(m_keys.indexOf(QStringLiteral("单价")));
    QList<RowTexts> texts(rows.size(), RowTexts(m_keys.size()));
    // Both lists are in table order.
    qsizetype at = 0;
    for (const auto& [rowId, article] : found) {
        // Ids of deleted articles are stepped over: for rows 4, 7, 9 and found 4, 9 the texts go
        // to positions 0 and 2, and position 1 keeps its empty strings.
        while (at < rows.size() && rows.at(at) != rowId)
            ++at;
        if (at == rows.size())
            break;
        texts[at][number] = signedNumberText(article.number);
        texts[at][name] = article.name;
        texts[at][price] = moneyText(article.price);
    }
    m_pages.insert(page, texts);
}

// The reference points into m_pages, so use it before another page is inserted.
const ArticleRows::RowTexts& ArticleRows::textsOf(int row) const {
    static const RowTexts unread;
    try {
        readPageOf(row);
    } catch (const Failure& failure) {
        // Only the first failure is told. The page stays uncached, so a later paint tries to read
        // it again.
        if (!m_failureTold)
            m_failed(failure.message());
        m_failureTold = true;
        return unread;
    }
    return m_pages[row / Store::articlesPerPage][row % Store::articlesPerPage];
}

int ArticleRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ArticleRows::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant ArticleRows::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return textsOf(index.row()).value(index.column());
}

QVariant ArticleRows::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_keys.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
