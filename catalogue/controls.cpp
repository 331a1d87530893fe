#include "catalogue/controls.h"

#include "platform/widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QFont catalogueFont() {
    return chineseFont(QStringLiteral("宋体"), 9);
}

} // namespace

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    return makeLabel(parent, name, caption, geometry, catalogueFont());
}

QLineEdit* makeBox(QWidget* parent, const char* name, QLabel* label, const QRect& geometry) {
    QLineEdit* box = makeBox(parent, name, label->text().trimmed(), geometry, catalogueFont());
    label->setBuddy(box);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    return makeButton(parent, name, caption, geometry, catalogueFont());
}

void showInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
