// corvane-bench-emptywindow [--tree]: the references of the program's start, in a process
// built like the program's that ends once its window has been painted.
//   without arguments  an empty window: what the toolkit costs without any text
//   --tree             a bare window with the terminal window's widget tree (list, labels,
//                      boxes, buttons, menus) at the same places, with the same captions and
//                      asking for the same fonts, but none of the program: what the toolkit
//                      itself costs for that window
#include "firstpaint.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <cmath>

namespace {

// Takes 15 twips to a pixel and rounds each value separately. The sizes used here divide evenly:
// 6975 by 3135 twips becomes 465 by 209 pixels.
QRect twips(int left, int top, int width, int height) {
    const auto pixels = [](int value) { return int(std::lround(value / 15.0)); };
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

// Qt tries the families in order, so Chinese captions still find glyphs on a machine that lacks
// the named family.
QFont face(const QString& family, double points) {
    QFont font;
    font.setFamilies({family, QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

// Returns the widget so that a caller can go on with it, as with setFocus() on the number box.
// Ownership stays with the parent given at construction.
template <typename Widget> Widget* place(Widget* widget, const QRect& geometry, const QFont& font) {
    widget->setGeometry(geometry);
    widget->setFont(font);
    return widget;
}

QTreeWidget* addList(QWidget* client, const QFont& font) {
    auto* list = place(new QTreeWidget(client), twips(0, 0, 6975, 3135), font);
    list->setHeaderLabels({QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                           QStringLiteral("单价"), QStringLiteral("小计")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    // In pixels, not twips. The 150 of column 1 gives way to the stretch mode set below, which
    // leaves the name column what the other four (305 of 465) do not take, less the frame.
    const int widths[] = {105, 150, 50, 70, 80};
    for (int column = 0; column < 5; ++column)
        list->setColumnWidth(column, widths[column]);
    // On by default in a tree view; left on, the last column would compete with the name column
    // for the spare width.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    return list;
}

// Creation order matters: it sets the tab order, and a later sibling is stacked above an earlier
// one where they overlap.
void addControls(QWidget* client) {
    const QFont song = face(QStringLiteral("宋体"), 9);
    addList(client, song);
    place(new QLabel(QStringLiteral("商品编号"), client), twips(120, 3240, 855, 255), song);
    place(new QLineEdit(client), twips(960, 3240, 1575, 360), song)->setFocus();
    place(new QLabel(QStringLiteral("合计(元): "), client), twips(2640, 3240, 975, 255), song);
    // Starts at 3480 twips while the caption before it runs to 2640 + 975 = 3615, so this label
    // covers the caption's last 9 pixels.
    place(new QLabel(QStringLiteral("0.00"), client), twips(3480, 3240, 975, 255), song);
    place(new QPushButton(QStringLiteral("取消"), client), twips(4440, 3240, 615, 375), song);
    place(new QPushButton(QStringLiteral("结算"), client), twips(5160, 3240, 1695, 855),
          face(QStringLiteral("宋体"), 26.25));
    // Reaches to 1695 twips, past the left edge of the first box at 1440; the boxes are made
    // afterwards and so lie on top.
    place(new QLabel(QStringLiteral("现金 支票 刷卡"), client), twips(120, 3720, 1575, 255), song);
    for (int left : {1440, 2280, 3120})
        place(new QLineEdit(client), twips(left, 3720, 735, 360), song);
    place(new QLabel(QStringLiteral("打印机字体"), client), twips(3960, 3720, 1095, 255),
          face(QStringLiteral("华文中宋"), 9));
}

void addMenus(QMainWindow* window) {
    const struct {
        const char16_t* menu;
        QList<const char16_t*> commands;
    } menus[] = {{u"商品", {u"添加", u"查号", u"编辑"}}, {u"业绩", {u"显示", u"打印"}}, {u"系统", {u"设置", u"关于"}}};
    QFont systemFont = QApplication::font(window->menuBar());
    // Marks every property as set explicitly. Otherwise the bar would take unset properties from
    // the window's font, which buildTree() has already changed.
    systemFont.setResolveMask(QFont::AllPropertiesResolved);
    window->menuBar()->setFont(systemFont);
    for (const auto& entry : menus) {
        QMenu* menu = window->menuBar()->addMenu(QString::fromUtf16(entry.menu));
        for (const char16_t* command : entry.commands)
            menu->addAction(QString::fromUtf16(command));
    }
}

void buildTree(QMainWindow* window) {
    window->setWindowTitle(QStringLiteral("Corvane"));
    window->setFont(face(QStringLiteral("华文琥珀"), 9));
    auto* client = new QWidget(window);
    // The client's size is fixed at 465 by 281 pixels, so adjustSize() can fit the window around
    // it.
    client->setFixedSize(twips(0, 0, 6975, 4215).size());
    window->setCentralWidget(client);
    addControls(client);
    addMenus(window);
    // Must follow addMenus(), so that the menu bar's height is counted, and precede the centring,
    // which uses the resulting size.
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace

// The exit status tells the parent whether the window was painted. Each window is declared after
// app and is therefore destroyed before it, as Qt requires of widgets.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--tree"))) {
        QMainWindow window;
        buildTree(&window);
        return waitUntilPainted(&window) ? 0 : 1;
    }
    QWidget window;
    return waitUntilPainted(&window) ? 0 : 1;
}
