#include "backup/tilllock.h"

#include "core/failure.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Why flock on the database file itself: SQLite's own locks are fcntl byte-range locks that
// it holds only inside a transaction, so an idle till holds none and a BEGIN EXCLUSIVE from
// another process would succeed beside it. A BSD flock is a separate kind of lock on Linux:
// SQLite neither sees nor disturbs it, it lasts as long as the descriptor, and it needs no
// extra file. The descriptor must outlive every SQLite connection of the process to the
// file: closing any descriptor of a file drops the process's fcntl locks on it.

namespace {

int openForLock(const QString& databasePath) {
    return ::open(QFile::encodeName(databasePath).constData(), O_RDONLY | O_CLOEXEC);
}

} // namespace

std::optional<TillLock> TillLock::holdShared(const QString& databasePath) {
    const int fd = openForLock(databasePath);
    if (fd < 0)
        return std::nullopt;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return TillLock(fd);
}

std::optional<TillLock> TillLock::holdExclusive(const QString& databasePath, std::chrono::milliseconds timeout) {
    const int fd = openForLock(databasePath);
    if (fd < 0)
        throw Failure(QStringLiteral("无法打开数据库: ") + databasePath);
    const QDeadlineTimer deadline(timeout);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            ::close(fd);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return TillLock(fd);
}

TillLock::TillLock(TillLock&& other) noexcept : m_fd(other.m_fd) {
    other.m_fd = -1;
}

TillLock& TillLock::operator=(TillLock&& other) noexcept {
    std::swap(m_fd, other.m_fd);
    return *this;
}

TillLock::~TillLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
