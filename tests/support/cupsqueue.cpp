/*
 * Manages a print queue through the CUPS command-line tools, tying its life to a RawQueue object.
 */
#include "support/cupsqueue.h"

#include "support/command.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

// lpadmin lives in /usr/sbin, which a user's PATH may lack.
QString lpadmin() {
    // Given a list of paths, findExecutable() searches those alone; the bare name below leaves the
    // search to PATH.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")});
    return found.isEmpty() ? QStringLiteral("lpadmin") : found;
}

} // namespace

bool cupsSchedulerRuns() {
    return runCommand(QStringLiteral("lpstat"), {QStringLiteral("-r")}).output.trimmed() == "scheduler is running";
}

RawQueue::RawQueue(const QString& prefix, const QString& uri)
    : m_name(prefix + u'-' + QString::number(QCoreApplication::applicationPid())) {
    // After -p, -E enables the queue and lets it accept jobs; placed before it, the option would
    // ask for encryption.
    const CommandResult added =
        runCommand(lpadmin(), {QStringLiteral("-p"), m_name, QStringLiteral("-v"), uri, QStringLiteral("-E")});
    m_added = added.status == 0;
    if (!m_added)
        m_failure = QString::fromLocal8Bit(added.all());
}

RawQueue::~RawQueue() {
    // A queue that could not be added is not removed either.
    if (m_added)
        runCommand(lpadmin(), {QStringLiteral("-x"), m_name});
}
