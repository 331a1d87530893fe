/*
 * Starts an X server for a test and watches it from outside with xdotool. The constructor leaves
 * either a display name or an error text, and the other methods build on that name: environment()
 * passes it to child programs, and waitForWindow() polls visibleWindowTitle(), which asks xdotool
 * on the same display.
 */
#include "support/virtualdisplay.h"

#include "support/command.h"

#include <QTest>

VirtualDisplay::VirtualDisplay() {
    if (!hasCommand(QStringLiteral("Xvfb")) || !hasCommand(QStringLiteral("xdotool"))) {
        m_error = QStringLiteral("Xvfb and xdotool are needed (Debian packages xvfb, xdotool)");
        return;
    }
    m_server.emplace(QStringLiteral("1024x768x24"));
    m_name = m_server->display();
    if (m_name.isEmpty())
        m_error = QStringLiteral("Xvfb did not come up: ") + m_server->failure();
}

VirtualDisplay::~VirtualDisplay() = default;

QProcessEnvironment VirtualDisplay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces the DISPLAY inherited from the tester's desktop, so programs and xdotool both reach
    // this server.
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return environment;
}

std::optional<QString> VirtualDisplay::waitForWindow(const QProcess& program, int timeoutMs) const {
    std::optional<QString> title;
    (void)QTest::qWaitFor(
        [&] {
            // Ends the wait early when the program has exited; title is still empty then, because
            // a title found earlier would have stopped the polling.
            if (program.state() == QProcess::NotRunning)
                return true;
            title = visibleWindowTitle(program.processId());
            return title.has_value();
        },
        timeoutMs);
    return title;
}

// A window counts once it is mapped: what a cashier would see on the screen.
std::optional<QString> VirtualDisplay::visibleWindowTitle(qint64 pid) const {
    const QProcessEnvironment display = environment();
    const CommandResult found = runCommand(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)},
        10000, display);
    // Splitting empty output gives one empty item, so first() has an element even when nothing was
    // found.
    const QList<QByteArray> windows = found.output.trimmed().split('\n');
    if (found.status != 0 || windows.first().isEmpty())
        return std::nullopt;
    const CommandResult named =
        runCommand(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::fromLatin1(windows.first())},
                   10000, display);
    // The window can vanish between the two xdotool runs; an empty result lets the next poll look
    // again.
    if (named.status != 0)
        return std::nullopt;
    return QString::fromUtf8(named.output.trimmed());
}
