#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// A window's control, menu or command found by its object name, as any Qt program's tests
// reach them. The test program stops with a message when there is none, since a test that
// cannot reach a control could only crash later.
QObject* namedChild(const QObject& window, const char* name, const QMetaObject& type);

template <typename T> T* control(const QObject& window, const char* name) {
    return static_cast<T*>(namedChild(window, name, T::staticMetaObject));
}

// The controls of the terminal window, found by their names when made.
struct TerminalControls {
    explicit TerminalControls(const QObject& main);

    QTreeWidget* bg;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QLabel* TotMoney;
    QPushButton* Command1;
    QPushButton* Command2;
};

// The controls of the add-goods and edit-goods windows; Command3 (删除) is null in the first.
struct GoodsFormControls {
    explicit GoodsFormControls(const QObject& window);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
};
