// corvane-bench-emptywindow: the floor of the program's start, an empty window shown in a
// process built like the program's; ends once the window has been painted.
#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    return waitUntilPainted(&window) ? 0 : 1;
}
