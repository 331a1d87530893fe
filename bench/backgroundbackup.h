#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A thread that makes the verified copy of a shop database again and again while it is asked
// to, as the till's background work does: for the scan timed while a backup runs.
class BackgroundBackup {
public:
    BackgroundBackup(const QString& databasePath, const QString& copyPath);
    ~BackgroundBackup();
    BackgroundBackup(const BackgroundBackup&) = delete;
    BackgroundBackup& operator=(const BackgroundBackup&) = delete;

    // Returns once a copy is under way.
    void run();
    // Returns once the copy under way has stopped and let go of the database.
    void pause();
    // Copies made to the end since the start.
    int completed() const { return m_completed.load(); }

private:
    void loop();

    QString m_databasePath;
    QString m_copyPath;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_wanted = false;
    bool m_busy = false;
    bool m_quit = false;
    std::atomic_bool m_stop{false};
    std::atomic_int m_completed{0};
    std::thread m_thread;
};
