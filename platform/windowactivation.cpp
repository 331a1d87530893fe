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

void WindowActivation::focusWindowChanged(QWindow* window) {
    if (!window) {
        m_last = nullptr;
        m_lastInProgram = false;
        return;
    }
    if (!isProgramWindow(window))
        return;
    const bool fromAnotherWindow = m_lastInProgram && m_last != window;
    m_last = window;
    m_lastInProgram = true;
    emit activated(window, fromAnotherWindow);
}
