/*
 * Builds a modal list dialog in code and turns its outcome into a row index. The constructor fills
 * the list and routes the buttons and row activation to the dialog's accept and reject; choose()
 * then runs it and reads the list's current item. The rows are fixed at construction.
 */
#include "terminal/choicewindow.h"

#include "platform/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

ChoiceWindow::ChoiceWindow(QWidget* parent, const QString& title, const QStringList& columns,
                           const QList<QStringList>& rows)
    : QDialog(parent) {
    setObjectName(title);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QFont song = chineseFont(QStringLiteral("宋体"), 9);
    setFont(song);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAccessibleName(title);
    setUpReportList(m_list, columns);
    // Created without a parent and added in one call; the tree owns them from then on.
    QList<QTreeWidgetItem*> items;
    for (const QStringList& row : rows)
        items.append(new QTreeWidgetItem(row));
    m_list->addTopLevelItems(items);
    // Done after the rows are in, so that the widths fit their contents as well as the headings.
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
    m_list->header()->setStretchLastSection(true);
    // With no rows nothing is current, and choose() then gives none even when 确定 is pressed.
    if (!items.isEmpty())
        m_list->setCurrentItem(items.first());

    m_take = new QPushButton(QStringLiteral("确定"), this);
    m_take->setObjectName(QStringLiteral("确定"));
    m_close = new QPushButton(QStringLiteral("取消"), this);
    m_close->setObjectName(QStringLiteral("取消"));
    // Enter anywhere in the window takes the selected row; Escape closes it (QDialog's own).
    m_take->setDefault(true);
    connect(m_take, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_take);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(560, 280);
    // The list rather than a button gets the keyboard, so Up and Down work at once.
    m_list->setFocus();
}

std::optional<int> ChoiceWindow::choose() {
    if (exec() != QDialog::Accepted || !m_list->currentItem())
        return std::nullopt;
    // Items were added in the order of the rows, so the caller can use this index on its own list,
    // as recallSale does.
    return m_list->indexOfTopLevelItem(m_list->currentItem());
}
