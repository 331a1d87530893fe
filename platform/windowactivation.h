#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

// Tells where the focus came from when a window of the program gets it. The toolkit's own
// activation event also arrives when a window's message box closes and when the user
// comes back from another application; windows that should react only to a switch from
// another window of the program ask this instead. Dialogs and popups are not counted as
// windows of the program: a box closing hands the focus back to the window that had it.
// Nor is another application: a detour through one leaves the program's last window as it was.
class WindowActivation final : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE(<QWindow>)
public:
    explicit WindowActivation(QObject* parent = nullptr);

signals:
    // window got the focus; fromAnotherWindow is true when the window of the program that
    // had the focus last before it was a different one (not the same window behind its own
    // box, nor the same window before a detour through another application).
    void activated(QWindow* window, bool fromAnotherWindow);

private:
    void focusWindowChanged(QWindow* window);

    QPointer<QWindow> m_last;
    // True once a window of the program has had the focus; a closed window leaves m_last
    // null but still counts as another window.
    bool m_lastInProgram = false;
};
