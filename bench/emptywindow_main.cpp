// corvane-bench-emptywindow [--label]: the floor of the program's start, an empty window
// shown in a process built like the program's; ends once the window has been painted.
// With --label the window holds one label of Chinese text in a Chinese face that is
// missing on Linux, as the terminal window's labels do: the least a Chinese window costs.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    if (QCoreApplication::arguments().contains(QStringLiteral("--label"))) {
        auto* label = new QLabel(QStringLiteral("合计(元): 0.00"), &window);
        QFont font;
        font.setFamilies(
            {QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
        font.setPointSizeF(9);
        label->setFont(font);
    }
    window.show();
    return waitUntilPainted(&window) ? 0 : 1;
}
