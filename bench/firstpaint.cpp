#include "firstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// Under callgrind the instructions up to the painted window are dumped on their own.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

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
    CALLGRIND_DUMP_STATS_AT("shown");
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    return true;
}
