/*
 * Runs a child program with its standard output on a pipe and measures it from outside. runChild
 * takes the time from just before the spawn until shownLine turns up in the output, reads on to
 * the end of the output, and only then reaps the child. The peak memory travels the same pipe: the
 * measured process calls writePeakRss, and the parent picks the figure out of the collected text.
 * A child that cannot start, fails or never prints shownLine ends in an exception.
 */
#include "childprocess.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

void writePeakRss() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            std::fprintf(stdout, "%s\n", line.constData());
            std::fflush(stdout);
        }
    }
}

namespace {

// KiB from the VmHWM line, so "VmHWM: 51200 kB" gives 51200; 0 when the output has no such line.
long reportedPeakRss(const std::string& output) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromStdString(output));
    return match.hasMatch() ? match.captured(1).toLong() : 0;
}

// The result points into the strings' own buffers, so they must outlive it unchanged. The closing
// null marks the end of the array for posix_spawn.
std::vector<char*> pointers(std::vector<QByteArray>& strings) {
    std::vector<char*> result;
    for (QByteArray& string : strings)
        result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

std::vector<QByteArray> changedEnvironment(const QStringList& changes) {
    std::vector<QByteArray> result;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        // The name keeps its '=', so a change to DISPLAY= leaves a variable such as DISPLAY_NUMBER
        // alone.
        const QByteArray name = variable.left(variable.indexOf('=') + 1);
        bool replaced = false;
        for (const QString& change : changes)
            replaced = replaced || change.toLocal8Bit().startsWith(name);
        if (!replaced)
            result.push_back(variable);
    }
    for (const QString& change : changes)
        result.push_back(change.toLocal8Bit());
    return result;
}

ChildRun runChild(const QString& program, const QStringList& arguments, const QStringList& environment) {
    std::vector<QByteArray> args{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        args.push_back(argument.toLocal8Bit());
    std::vector<char*> argv = pointers(args);
    std::vector<QByteArray> variables = changedEnvironment(environment);
    std::vector<char*> envp = pointers(variables);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or read would never report the end of the
    // output.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + program.toStdString());
    }

    ChildRun run;
    std::string output;
    bool shown = false;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, size_t(got));
        // Searches all the output so far, since one read may end in the middle of the line.
        if (!shown && output.find(shownLine) != std::string::npos) {
            shown = true;
            run.secondsToShown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(pipeEnds[0]);

    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        throw std::runtime_error("waitpid failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + output);
    if (!shown)
        throw std::runtime_error(program.toStdString() + " never showed its window: " + output);
    run.peakRssKiB = reportedPeakRss(output);
    return run;
}
