/*
 * Finds a window's controls by object name and type and gathers them as typed pointers. The
 * constructors go through control(), which calls namedChild() and relies on its type check for a
 * static cast. The structs own nothing, so they are of use only while the window lives.
 */
#include "support/windowcontrols.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

QObject* namedChild(const QObject& window, const char* name, const QMetaObject& type) {
    // The search covers all levels below the window. cast() accepts subclasses and passes over
    // children that share the name but have another type.
    for (QObject* child : window.findChildren<QObject*>(QString::fromUtf8(name))) {
        if (type.cast(child))
            return child;
    }
    qFatal("%s has no %s named %s", qPrintable(window.objectName()), type.className(), name);
}

TerminalControls::TerminalControls(const QObject& main)
    : bg(control<QTreeWidget>(main, "bg")), Label1(control<QLabel>(main, "Label1")),
      Label2(control<QLabel>(main, "Label2")), Label3(control<QLabel>(main, "Label3")),
      Label4(control<QLabel>(main, "Label4")), Text1(control<QLineEdit>(main, "Text1")),
      Text2(control<QLineEdit>(main, "Text2")), Text3(control<QLineEdit>(main, "Text3")),
      Text4(control<QLineEdit>(main, "Text4")), TotMoney(control<QLabel>(main, "TotMoney")),
      Command1(control<QPushButton>(main, "Command1")), Command2(control<QPushButton>(main, "Command2")) {}

// Command3 is looked up with findChild, which gives null when it is absent, where control() would
// end the test program.
GoodsFormControls::GoodsFormControls(const QObject& window)
    : Label1(control<QLabel>(window, "Label1")), Label2(control<QLabel>(window, "Label2")),
      Label3(control<QLabel>(window, "Label3")), Text1(control<QLineEdit>(window, "Text1")),
      Text2(control<QLineEdit>(window, "Text2")), Text3(control<QLineEdit>(window, "Text3")),
      Command1(control<QPushButton>(window, "Command1")), Command2(control<QPushButton>(window, "Command2")),
      Command3(window.findChild<QPushButton*>(QStringLiteral("Command3"))) {}
