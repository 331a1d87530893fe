#include "catalogue/controls.h"

#include "platform/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(chineseFont(QStringLiteral("宋体"), 9));
    return label;
}

QLineEdit* makeBox(QWidget* parent, const char* name, QLabel* label, const QRect& geometry) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(label->text().trimmed());
    box->setGeometry(geometry);
    box->setFont(chineseFont(QStringLiteral("宋体"), 9));
    label->setBuddy(box);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(chineseFont(QStringLiteral("宋体"), 9));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void showInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
