#include "terminal/pendinglist.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/scalelabel.h"
#include "platform/widgets.h"

#include <QTreeWidget>

PendingList::PendingList(QTreeWidget* list)
    : m_list(list), m_number(keyedColumn(list, QStringLiteral("商品编号"))),
      m_name(keyedColumn(list, QStringLiteral("商品名称"))), m_quantity(keyedColumn(list, QStringLiteral("数量"))),
      m_price(keyedColumn(list, QStringLiteral("单价"))), m_subtotal(keyedColumn(list, QStringLiteral("小计"))) {}

// A row whose line is not this one, nor one that comes after it. SQLite gives a new line the
// identity of the last line when that was deleted: a different goods number tells them apart.
bool PendingList::isGone(const Shown& shown, const PendingLine& line) {
    return shown.line < line.line || (shown.line == line.line && shown.row.number != line.number);
}

// The lines come in the table's order, as the rows were shown the last time, so walking both
// side by side finds a line that is gone (its row is removed) and one that is new (a row is
// put in its place). Lines in any other order still end up shown in their order.
double PendingList::show(const QList<PendingLine>& lines) {
    // Rows that something else put in or took out of the list: they are all shown anew.
    if (m_list->topLevelItemCount() != int(m_shown.size() + m_takenOff.size())) {
        m_list->clear();
        m_shown.clear();
        m_takenOff.clear();
    }
    double total = 0;
    int at = 0;
    qsizetype next = 0;
    for (; next < lines.size() && at < int(m_shown.size()); ++next, ++at) {
        const PendingLine& line = lines.at(next);
        const PendingRow row = pendingRow(line);
        total += row.subtotal();
        while (at < int(m_shown.size()) && isGone(m_shown[at], line))
            removeRow(at);
        if (at < int(m_shown.size()) && m_shown[at].line == line.line)
            updateRow(at, row);
        else
            insertRow(at, line, row);
    }
    while (int(m_shown.size()) > at)
        removeRow(int(m_shown.size()) - 1);
    // The lines after the last row shown go in together, their texts set before: one
    // layout of the list for all of them.
    QList<QTreeWidgetItem*> appended;
    appended.reserve(lines.size() - next);
    const int firstAppended = int(m_shown.size());
    for (; next < lines.size(); ++next) {
        const PendingLine& line = lines.at(next);
        const PendingRow row = pendingRow(line);
        total += row.subtotal();
        auto* item = new QTreeWidgetItem;
        setTexts(item, row, nullptr);
        appended.append(item);
        m_shown.push_back(Shown{line.line, row});
    }
    m_list->insertTopLevelItems(firstAppended, appended);
    return total;
}

void PendingList::showTakenOff(const QList<TakenOff>& rows) {
    if (rows == m_takenOff)
        return;
    while (m_takenOff.size() > rows.size()) {
        delete m_list->takeTopLevelItem(m_list->topLevelItemCount() - 1);
        m_takenOff.removeLast();
    }
    while (m_takenOff.size() < rows.size()) {
        auto* item = new QTreeWidgetItem;
        // Not a line of the sale: the commands on the selected line do not take it.
        item->setFlags(Qt::ItemIsEnabled);
        m_list->addTopLevelItem(item);
        m_takenOff.append(TakenOff{});
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_takenOff.at(i))
            continue;
        QTreeWidgetItem* item = m_list->topLevelItem(int(m_shown.size() + i));
        item->setText(m_name, rows.at(i).name);
        item->setText(m_subtotal, moneyText(-rows.at(i).amount));
        m_takenOff[i] = rows.at(i);
    }
}

void PendingList::insertRow(int at, const PendingLine& line, const PendingRow& row) {
    auto* item = new QTreeWidgetItem;
    setTexts(item, row, nullptr);
    m_list->insertTopLevelItem(at, item);
    m_shown.insert(m_shown.begin() + at, Shown{line.line, row});
}

void PendingList::updateRow(int at, const PendingRow& row) {
    PendingRow& shown = m_shown[at].row;
    if (shown.number == row.number && shown.quantity == row.quantity && shown.price == row.price &&
        shown.name == row.name && shown.weighing == row.weighing)
        return;
    setTexts(m_list->topLevelItem(at), row, &shown);
    shown = row;
}

void PendingList::removeRow(int at) {
    delete m_list->takeTopLevelItem(at);
    m_shown.erase(m_shown.begin() + at);
}

// Only the texts whose value changed are set: each set text repaints its cell.
void PendingList::setTexts(QTreeWidgetItem* item, const PendingRow& row, const PendingRow* before) const {
    if (!before || before->number != row.number)
        item->setText(m_number, signedNumberText(row.number));
    if (!before || before->name != row.name)
        item->setText(m_name, row.name);
    if (!before || before->quantity != row.quantity || before->weighing != row.weighing)
        item->setText(m_quantity, quantityText(row.quantity, row.weighing));
    if (!before || before->price != row.price)
        item->setText(m_price, moneyText(row.price));
    if (!before || before->subtotal() != row.subtotal())
        item->setText(m_subtotal, moneyText(row.subtotal()));
}

PendingLineId PendingList::lineAt(int row) const {
    return m_shown.at(size_t(row)).line;
}

int PendingList::rowOf(PendingLineId line) const {
    for (size_t row = 0; row < m_shown.size(); ++row) {
        if (m_shown[row].line == line)
            return int(row);
    }
    return -1;
}
