#pragma once

#include "store/store.h"
#include "terminal/pendingsale.h"

#include <QList>

#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

// The rows of the pending-sale list kept in step with the pending lines read from the
// database: a line already shown keeps its row and gets only the texts that changed, rows are
// added and removed only where the lines differ. What the list shows is what filling an
// empty list with the lines would show. Below the lines it may show what is taken off the
// sale's goods total, a row each ("优惠 -5.00").
class PendingList {
public:
    // The list's columns must be set up (keys 商品编号, 商品名称, 数量, 单价, 小计).
    explicit PendingList(QTreeWidget* list);

    // Shows the lines, in their order, and returns the goods total: the unrounded sum of the
    // subtotals.
    double show(const QList<PendingLine>& lines);

    // What is taken off the goods total, shown below the lines in this order: its name in the
    // name column, the amount with a minus sign in the subtotal column.
    struct TakenOff {
        QString name;
        double amount = 0;
        bool operator==(const TakenOff&) const = default;
    };
    void showTakenOff(const QList<TakenOff>& rows);

    // The rows that show pending lines: the first lineRows() of the list.
    int lineRows() const { return int(m_shown.size()); }
    // The pending line (its row identity) that a row of the list shows, and the row that
    // shows a line (-1 for none).
    PendingLineId lineAt(int row) const;
    int rowOf(PendingLineId line) const;

private:
    struct Shown {
        PendingLineId line;
        PendingRow row;
    };
    static bool isGone(const Shown& shown, const PendingLine& line);
    void insertRow(int at, const PendingLine& line, const PendingRow& row);
    void updateRow(int at, const PendingRow& row);
    void removeRow(int at);
    void setTexts(QTreeWidgetItem* item, const PendingRow& row, const PendingRow* before) const;

    QTreeWidget* m_list;
    int m_number;
    int m_name;
    int m_quantity;
    int m_price;
    int m_subtotal;
    // What each row of the list shows, row by row.
    std::vector<Shown> m_shown;
    // What the rows below them show.
    QList<TakenOff> m_takenOff;
};
