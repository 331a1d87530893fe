/*
 * Repeats a verified copy on one worker thread from run() until pause(). Callers and worker share
 * the flags under one mutex and signal changes through one condition variable. The atomic m_stop
 * alone reaches into a copy under way.
 */
#include "backgroundbackup.h"

#include "store/backup.h"

#include <QFile>

BackgroundBackup::BackgroundBackup(const QString& databasePath, const QString& copyPath)
    : m_databasePath(databasePath), m_copyPath(copyPath), m_thread([this] { loop(); }) {}

BackgroundBackup::~BackgroundBackup() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundBackup::run() {
    std::unique_lock lock(m_mutex);
    m_wanted = true;
    // After a pause() no copy is left running, so clearing the flag cannot revive one that was
    // told to stop.
    m_stop = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_busy; });
}

void BackgroundBackup::pause() {
    std::unique_lock lock(m_mutex);
    m_wanted = false;
    m_stop = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_busy; });
}

void BackgroundBackup::loop() {
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_quit || m_wanted; });
            if (m_quit)
                return;
            // Set under the same lock that saw m_wanted, so pause() cannot find the worker idle
            // just before a copy starts.
            m_busy = true;
        }
        m_changed.notify_all();
        try {
            writeVerifiedCopy(m_databasePath, m_copyPath, &m_stop);
            QFile::remove(m_copyPath);
            ++m_completed;
        } catch (const Failure&) {
            // Stopped by pause().
        }
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_changed.notify_all();
    }
}
