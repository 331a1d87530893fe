#pragma once

#include <QString>

#include <chrono>
#include <optional>

// Tells whether a till has the shop database open. A till holds a shared lock on the
// database file for its whole run; a restore takes the exclusive lock and keeps it while
// it replaces the file, so no till can start on the file it is taking away.
class TillLock {
public:
    // The till's lock; empty when the file cannot be opened or a restore holds it.
    static std::optional<TillLock> holdShared(const QString& databasePath);
    // The restore's lock, tried until the timeout; empty while a till holds the file. Throws
    // Failure when the file cannot be opened.
    static std::optional<TillLock> holdExclusive(const QString& databasePath, std::chrono::milliseconds timeout);

    TillLock(TillLock&& other) noexcept;
    TillLock& operator=(TillLock&& other) noexcept;
    TillLock(const TillLock&) = delete;
    TillLock& operator=(const TillLock&) = delete;
    ~TillLock();

private:
    explicit TillLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
