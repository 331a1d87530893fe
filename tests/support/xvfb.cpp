#include "support/xvfb.h"

#include <QStandardPaths>

#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The server writes the number of the display it took to this descriptor once it accepts
// connections.
constexpr int displayDescriptor = 3;
constexpr int startTimeoutMs = 20000;

// Reads one line from fd, or less when the writer ends or the time runs out.
std::string readLine(int fd) {
    std::string line;
    char c = 0;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, startTimeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    return line;
}

} // namespace

Xvfb::Xvfb(const QString& screen) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed");
        return;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        m_failure = QStringLiteral("no pipe");
        return;
    }
    // -noreset: by default the server resets when its last client leaves, and a program
    // connecting during the reset (beside the xdotool runs that look for its window) is refused.
    std::vector<QByteArray> args = {program.toLocal8Bit(),
                                    "-displayfd",
                                    QByteArray::number(displayDescriptor),
                                    "-noreset",
                                    "-nolisten",
                                    "tcp",
                                    "-screen",
                                    "0",
                                    screen.toLatin1()};
    std::vector<char*> argv;
    for (QByteArray& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], displayDescriptor);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // The server's own log would mix with the report of whoever started it.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        m_pid = 0;
        m_failure = QStringLiteral("Xvfb did not start");
        return;
    }
    const std::string number = readLine(pipeEnds[0]);
    close(pipeEnds[0]);
    if (number.empty()) {
        m_failure = QStringLiteral("Xvfb named no display");
        return;
    }
    m_display = QStringLiteral(":") + QString::fromStdString(number);
}

Xvfb::~Xvfb() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}
