#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QPushButton;
class QTreeWidget;

// A small modal window that lists rows to choose one from, with the keyboard alone: Up and
// Down move through the list, Enter (or 确定) takes the row, Escape (or 取消) closes without a
// choice. It opens with the first row selected. Its controls carry object names: the list
// "list", the buttons "确定" and "取消".
class ChoiceWindow final : public QDialog {
    Q_OBJECT
public:
    ChoiceWindow(QWidget* parent, const QString& title, const QStringList& columns, const QList<QStringList>& rows);

    // Shows the window modal over its parent and returns the index of the row taken; none
    // when it was closed without a choice.
    std::optional<int> choose();

private:
    QTreeWidget* m_list = nullptr;
    QPushButton* m_take = nullptr;
    QPushButton* m_close = nullptr;
};
