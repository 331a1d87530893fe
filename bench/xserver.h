#pragma once

#include <QString>

#include <sys/types.h>

// A virtual X server (Xvfb) of this process's own, for starting windows on xcb as they are
// shipped; it listens on no TCP port and ends with this object.
class XServer {
public:
    // Starts the server and waits until it says which display it took.
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N" once the server runs; empty when it could not be started.
    QString display() const { return m_display; }
    // Why it could not be started.
    QString failure() const { return m_failure; }

private:
    pid_t m_pid = 0;
    QString m_display;
    QString m_failure;
};
