/*
 * Passes each backup request to a worker thread and brings its outcome back through queued
 * signals, then holds problem messages until the till is idle. startUp must come first, since it
 * sets the paths and starts the thread; until then settled does nothing. The worker and the
 * destructor share m_stop, which is atomic.
 */
#include "backup/backupscheduler.h"

#include "backup/threadpriority.h"
#include "core/toolkitmessages.h"

namespace {

constexpr int idlePollMilliseconds = 500;

} // namespace

BackupScheduler::BackupScheduler(Tell tell, std::function<bool()> isIdle)
    : m_tell(std::move(tell)), m_isIdle(std::move(isIdle)), m_worker(std::make_unique<QObject>()) {
    qRegisterMetaType<BackupRun>();
    qRegisterMetaType<BackupOutcome>();
    m_worker->moveToThread(&m_thread);
    // The worker object lives on the other thread, so the queued call runs there, one request
    // after another.
    connect(
        this, &BackupScheduler::runRequested, m_worker.get(),
        [this](const BackupRun& run) {
            yieldToTheTill();
            const BackupOutcome outcome = runBackup(run, m_stop);
            if (!m_stop.load())
                emit runEnded(outcome);
        },
        Qt::QueuedConnection);
    connect(this, &BackupScheduler::runEnded, this, &BackupScheduler::takeOutcome, Qt::QueuedConnection);
    m_idlePoll.setInterval(idlePollMilliseconds);
    connect(&m_idlePoll, &QTimer::timeout, this, &BackupScheduler::showWhenIdle);
}

// The flag goes up before the wait so that the running backup can see it. The wait must finish
// before members are destroyed, because the worker's code uses this object.
BackupScheduler::~BackupScheduler() {
    m_stop.store(true);
    m_thread.quit();
    m_thread.wait();
}

void BackupScheduler::startUp(const QString& databasePath, const QString& programFolder, const QDate& today) {
    m_databasePath = databasePath;
    m_programFolder = programFolder;
    m_thread.start();
    request(today, true);
}

void BackupScheduler::settled(const QDate& today) {
    if (!m_databasePath.isEmpty() && today != m_day)
        request(today, false);
}

// The day is noted when the run is requested, not when it succeeds, so later settlements of that
// day start no second run, even after a failure.
void BackupScheduler::request(const QDate& day, bool startUp) {
    m_day = day;
    emit runRequested({m_databasePath, m_programFolder, day, startUp});
}

void BackupScheduler::takeOutcome(const BackupOutcome& outcome) {
    ++m_endedRuns;
    if (!outcome.damage.isEmpty()) {
        // Without its log the engine's words have no other place to go.
        if (outcome.damageLog.isEmpty() && m_damageReportedOn != outcome.day)
            qCWarning(corvaneLog).noquote() << outcome.damage;
        // Damage takes precedence: an outcome that also has a backup error reports only the
        // damage.
        report(damageMessage(outcome, m_databasePath), m_damageReportedOn, outcome.day);
    } else if (!outcome.backupError.isEmpty())
        report(backupFailureMessage(outcome), m_failureReportedOn, outcome.day);
}

// Damage and backup failure each pass their own reportedOn, so a day can bring one message of each
// kind but no repeats.
void BackupScheduler::report(const QString& message, QDate& reportedOn, const QDate& day) {
    if (reportedOn == day)
        return;
    reportedOn = day;
    qCWarning(corvaneLog).noquote() << message;
    m_waiting.append(message);
    showWhenIdle();
}

void BackupScheduler::showWhenIdle() {
    // A box open here runs its own event loop, in which this poll fires again.
    while (!m_waiting.isEmpty() && !m_showing && m_isIdle()) {
        m_idlePoll.stop();
        m_showing = true;
        m_tell(m_waiting.takeFirst());
        m_showing = false;
    }
    // Messages left over because the till is busy or a box is open are retried by the poll.
    if (!m_waiting.isEmpty())
        m_idlePoll.start();
}
