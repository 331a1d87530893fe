#include "firstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaint final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // Quit once this paint and the flush to the window have finished.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool waitUntilPainted(QWidget* window) {
    FirstPaint watcher;
    window->installEventFilter(&watcher);
    if (!window->isVisible())
        window->show();
    QApplication::exec();
    window->removeEventFilter(&watcher);
    if (!watcher.painted)
        return false;
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return true;
}
