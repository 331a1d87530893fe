#pragma once

#include "store/store.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <functional>

// The rows of a search's articles for the search window's list: all of them counted at once,
// their numbers, names and prices read from the store a page at a time as the list shows
// them. A page read later shows its articles as they are then; a row whose article has been
// deleted in between stays, empty.
class ArticleRows final : public QAbstractTableModel {
    Q_OBJECT
public:
    // failed is told of a failure of a page read while the list paints, where no exception
    // may leave.
    ArticleRows(Store& conn, const QStringList& keys, QList<Store::RowId> rows,
                std::function<void(const QString&)> failed, QObject* parent);

    // Reads the page of this row now; throws Failure.
    void readPageOf(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The texts of one row, in the order of the columns.
    using RowTexts = QStringList;
    const RowTexts& textsOf(int row) const;

    Store& m_conn;
    QStringList m_keys;
    QList<Store::RowId> m_rows;
    std::function<void(const QString&)> m_failed;
    mutable QHash<int, QList<RowTexts>> m_pages;
    mutable bool m_failureTold = false;
};
