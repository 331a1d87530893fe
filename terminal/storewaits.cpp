#include "terminal/storewaits.h"

#include "terminal/statusline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace {

// An operation that is done within this is waited for without the event loop: nothing can
// happen to the window in so short a time, and nothing else runs in the middle of a settlement.
constexpr auto quickAnswer = std::chrono::milliseconds(50);
constexpr int busyAfterMs = 500;
// How often a wait looks whether the operation is done.
constexpr int lookEveryMs = 20;

} // namespace

StoreWaits::Settling::~Settling() {
    if (--m_waits.m_settling == 0)
        m_waits.m_waitingText.clear();
}

void StoreWaits::run(const QString& name, const std::function<void()>& operation) {
    if (m_settling == 0) {
        operation();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    std::promise<void> finished;
    std::future<void> outcome = finished.get_future();
    std::thread worker([&] {
        try {
            operation();
            finished.set_value();
        } catch (...) {
            finished.set_exception(std::current_exception());
        }
    });
    if (outcome.wait_for(quickAnswer) != std::future_status::ready) {
        const QString text =
            m_waitingText.isEmpty() ? QStringLiteral("正在等待数据库服务器 (%1)…").arg(name) : m_waitingText;
        waitPainting(
            text, [&] { return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, waited);
    }
    worker.join();
    outcome.get();
}

void StoreWaits::pause(const QString& text, int ms) {
    QElapsedTimer waited;
    waited.start();
    waitPainting(
        text, [&] { return waited.elapsed() >= ms; }, waited);
}

void StoreWaits::waitPainting(const QString& text, const std::function<bool()>& done, const QElapsedTimer& waited) {
    QEventLoop loop;
    bool busy = false;
    QTimer look;
    look.setInterval(lookEveryMs);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
            return;
        }
        if (!busy && waited.elapsed() >= busyAfterMs) {
            busy = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_statusLine.setWaiting(text);
        }
    });
    look.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (busy) {
        QApplication::restoreOverrideCursor();
        m_statusLine.clearWaiting();
    }
}
