#pragma once

#include "backup/dailybackup.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Runs the day's copy and the start-up check on a thread of its own, with its own
// connections, and tells the shop what went wrong. Results come back through a queued
// signal; what went wrong is told (tell) from the user-interface thread, and only while the
// till is idle (isIdle), so that no box pops up between two scans of a sale or over another box.
class BackupScheduler final : public QObject {
    Q_OBJECT
public:
    // Tells the shop of a problem and returns once the shop has seen it (a message box closed).
    using Tell = std::function<void(const QString& problem)>;

    BackupScheduler(Tell tell, std::function<bool()> isIdle);
    ~BackupScheduler() override;
    BackupScheduler(const BackupScheduler&) = delete;
    BackupScheduler& operator=(const BackupScheduler&) = delete;

    // The check and the day's copy, once the window is shown; a server's dumps go into 备份
    // of the program folder.
    void startUp(const QString& databasePath, const QString& programFolder, const QDate& today);
    // A settlement: the day's copy when its day is new to this run.
    void settled(const QDate& today);

    // Runs whose outcome has reached the user-interface thread, and messages waiting there
    // for the till to be idle.
    int endedRuns() const { return m_endedRuns; }
    int waitingMessages() const { return int(m_waiting.size()); }

signals:
    void runRequested(const BackupRun& run);
    // Emitted on the background thread; taken up on the user-interface thread.
    void runEnded(const BackupOutcome& outcome);

private:
    void request(const QDate& day, bool startUp);
    void takeOutcome(const BackupOutcome& outcome);
    void report(const QString& message, QDate& reportedOn, const QDate& day);
    void showWhenIdle();

    Tell m_tell;
    std::function<bool()> m_isIdle;
    QString m_databasePath;
    QString m_programFolder;
    QDate m_day;
    QDate m_damageReportedOn;
    QDate m_failureReportedOn;
    QStringList m_waiting;
    QTimer m_idlePoll;
    bool m_showing = false;
    int m_endedRuns = 0;
    std::atomic_bool m_stop{false};
    QThread m_thread;
    std::unique_ptr<QObject> m_worker;
};
