#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// One run of a child process that writes "shown" on its standard output once its window
// has been painted, then ends.
struct ChildRun {
    double secondsToShown = 0; // from just before the spawn to the line "shown"
    long peakRssKiB = 0;       // the child's own peak resident set, as it reported it
};

// A child reports its peak resident set by copying its VmHWM line of /proc/self/status to
// its standard output. wait4's ru_maxrss cannot be used: a spawned child inherits, at its
// exec, the peak of the parent whose memory it shared until then.
void writePeakRss();

// Spawns program with arguments and the environment of this process, in which each
// "NAME=value" of environment replaces or adds that variable; waits for it to end, and
// throws std::runtime_error when it fails or never says "shown".
ChildRun runChild(const QString& program, const QStringList& arguments, const QStringList& environment = {});

// The environment of this process with each "NAME=value" of changes replacing or adding
// that variable, as a spawn wants it.
std::vector<QByteArray> changedEnvironment(const QStringList& changes);

// The line a child writes to say its window has been painted.
inline constexpr char shownLine[] = "shown\n";
