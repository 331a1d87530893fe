#include "platform/widgets.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>

namespace {

int pixels(int twipsValue) {
    return int(std::lround(twipsValue / 15.0));
}

} // namespace

QRect twips(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

QSize twipsSize(int width, int height) {
    return {pixels(width), pixels(height)};
}

QFont chineseFont(const QString& face, double points) {
    QFont font;
    font.setFamilies({face, QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void makeFixedDialogWindow(QWidget* window, QSize clientSize) {
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(clientSize);
}

void setUpReportList(QTreeWidget* list, const QStringList& keys) {
    list->setColumnCount(int(keys.size()));
    list->setHeaderLabels(keys);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    // The one further display option: a row is selected and focused as a whole.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
}

int keyedColumn(const QTreeWidget* list, const QString& key) {
    const QTreeWidgetItem* header = list->headerItem();
    for (int column = 0; column < header->columnCount(); ++column) {
        if (header->text(column) == key)
            return column;
    }
    return -1;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    return label;
}

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& accessibleName, const QRect& geometry,
                   const QFont& font) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessibleName);
    box->setGeometry(geometry);
    box->setFont(font);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                        const QFont& font) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(font);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
