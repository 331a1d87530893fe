#include "platform/widgets.h"

#include <QGuiApplication>
#include <QHeaderView>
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
