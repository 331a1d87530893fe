#pragma once

#include <Qt>

#include <QList>
#include <QString>
#include <QStringList>

class Main;
class QAction;
class QLineEdit;
class QObject;
class QTreeWidget;

// What a cashier does at the till with the shop extensions on, for the window tests.

// A menu entry of the terminal window by its caption ("挂单").
QAction* command(const QObject& main, const char* caption);

// Types the text key by key where the keyboard can type it, else pastes it; then Enter.
void enter(QLineEdit* box, const QString& text);

// Scans the numbers, types the tenders (cash, cheque, card; missing ones left empty) and
// settles, as the cashier does.
void scanAndSettle(Main& main, const QStringList& scans, const QStringList& tenders);

// The texts of a list's rows, column by column.
QList<QStringList> listRows(const QTreeWidget* list);

// Selects the list's row with the keyboard: Down from the top.
void selectRow(QTreeWidget* list, int row);

// Answers the next chooser window: the rows it shows and its title are kept, then the keys
// are typed into its list.
void answerChooser(QList<QStringList>* shown, QString* title, const QList<Qt::Key>& keys);
