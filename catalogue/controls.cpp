/*
 * Makes the label and box pairs of the goods windows from one table of names, captions and
 * positions, and holds the windows' common font and the way they are brought forward.
 */
#include "catalogue/controls.h"

#include "platform/widgets.h"

#include <QLabel>
#include <QLineEdit>

namespace {

struct RowLayout {
    const char* labelName;
    const char* boxName;
    const char* caption;
    int top; // twips
};

// The number's caption carries a trailing blank; the box's spoken name leaves it out.
constexpr RowLayout rows[] = {
    {"Label1", "Text1", "商品编号 ", 120},
    {"Label2", "Text2", "商品名称", 600},
    {"Label3", "Text3", "商品价格", 1080},
};

} // namespace

QFont catalogueFont() {
    return chineseFont(QStringLiteral("宋体"), 9);
}

std::pair<QLabel*, QLineEdit*> makeGoodsRow(QWidget* window, GoodsRow row) {
    // The enum value is the table index, so rows must keep the order of GoodsRow: Price is 2 and
    // picks Label3 at 1080 twips.
    const RowLayout& layout = rows[int(row)];
    QLabel* label = makeLabel(window, layout.labelName, QString::fromUtf8(layout.caption),
                              twips(120, layout.top, 855, 255), catalogueFont());
    QLineEdit* box =
        makeBox(window, layout.boxName, label->text().trimmed(), twips(960, layout.top, 1575, 360), catalogueFont());
    label->setBuddy(box);
    return {label, box};
}

void showInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
