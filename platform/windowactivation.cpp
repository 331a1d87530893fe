#include "platform/windowactivation.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

bool isProgramWindow(const QWindow* window) {
    return window->type() == Qt::Window;
}

} // namespace

WindowActivation::WindowActivation(QObject* parent) : QObject(parent) {
    if (QWindow* window = QGuiApplication::focusWindow(); window && isProgramWindow(window)) {
        m_last = window;
        m_lastInProgram = true;
    }
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WindowActivation::focusWindowChanged);
}

// A focus loss to another application is no window of the program: the last one is kept,
// so coming back into a different window counts as a switch and into the same one does not.
void WindowActivation::focusWindowChanged(QWindow* window) {
    if (!window || !isProgramWindow(window))
        return;
    const bool fromAnotherWindow = m_lastInProgram && m_last != window;
    m_last = window;
    m_lastInProgram = true;
    emit activated(window, fromAnotherWindow);
}
