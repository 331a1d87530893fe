#pragma once

#include <QString>

#include <sys/types.h>

// A virtual X server (Xvfb) of this process's own, on a free display number it picks; it
// listens on no TCP port and ends with this object. Started without an event loop, so it may
// live in a static.
class Xvfb {
public:
    // Starts the server with one screen of the size given and waits until it says which
    // display it took.
    explicit Xvfb(const QString& screen = QStringLiteral("1280x1024x24"));
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N" once the server runs; empty when it could not be started.
    QString display() const { return m_display; }
    // Why it could not be started.
    QString failure() const { return m_failure; }

private:
    pid_t m_pid = 0;
    QString m_display;
    QString m_failure;
};
