#include "backup/sqlitefile.h"

#include "core/failure.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

// 256 pages of 4 KiB: one step holds the source for about half a millisecond here, and a
// 1,000,000-article shop is through in about a tenth of a second, within the pause between
// two scans.
constexpr int pagesPerStep = 256;
constexpr auto pauseBetweenSteps = std::chrono::milliseconds(1);
constexpr auto pollForACommit = std::chrono::milliseconds(2);
// SQLite's own limit on what integrity_check reports.
constexpr int reportedProblems = 100;
constexpr int busyTimeoutMs = 5000;

class Connection {
public:
    Connection(const QString& path, int flags) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            fail(QStringLiteral("无法打开数据库: ") + path);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* get() const { return m_db; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    [[noreturn]] void fail(const QString& what) const { throw Failure(what + QStringLiteral("\n") + error()); }
    void exec(const char* sql) const {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sql));
    }

private:
    sqlite3* m_db = nullptr;
};

bool stopRequested(const std::atomic_bool* stop) {
    return stop != nullptr && stop->load();
}

int interruptWhenStopped(void* stop) {
    return stopRequested(static_cast<const std::atomic_bool*>(stop)) ? 1 : 0;
}

void copyPages(sqlite3_backup* backup, const Connection& destination, const std::atomic_bool* stop) {
    for (;;) {
        if (stopRequested(stop))
            throw Failure(QStringLiteral("备份被中止"));
        const int rc = sqlite3_backup_step(backup, pagesPerStep);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            destination.fail(QStringLiteral("复制数据库失败"));
        // Between steps, and whenever it is busy committing, the till goes first.
        std::this_thread::sleep_for(pauseBetweenSteps);
    }
}

std::optional<timespec> modifiedAt(const QByteArray& path) {
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return status.st_mtim;
}

timespec realTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::chrono::nanoseconds sinceTheEpoch(const timespec& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

void flush(const QString& path, int flags, const QString& what) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw Failure(what + path);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        throw Failure(what + path);
}

} // namespace

void copyDatabaseSnapshot(const QString& source, const QString& destination, const std::atomic_bool* stop) {
    // Read-write, so that a journal left by a till that died is rolled back as the till would.
    const Connection from(source, SQLITE_OPEN_READWRITE);
    QFile::remove(destination);
    const Connection to(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A till committing holds the file for a moment: wait for it rather than fail.
    sqlite3_busy_timeout(from.get(), busyTimeoutMs);
    // Pages pass through once: a cache would only add to the till's memory.
    from.exec("PRAGMA cache_size = -64");
    to.exec("PRAGMA cache_size = -64");
    // The copy is flushed once when complete; until it is renamed it is nobody's database.
    to.exec("PRAGMA journal_mode = OFF");
    to.exec("PRAGMA synchronous = OFF");
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (backup == nullptr)
        to.fail(QStringLiteral("复制数据库失败"));
    try {
        copyPages(backup, to, stop);
    } catch (...) {
        sqlite3_backup_finish(backup);
        throw;
    }
    if (sqlite3_backup_finish(backup) != SQLITE_OK)
        to.fail(QStringLiteral("复制数据库失败"));
}

QString checkDatabaseFile(const QString& path, CheckDepth depth, const std::atomic_bool* stop) {
    if (!QFile::exists(path))
        return QStringLiteral("文件不存在");
    std::optional<Connection> db;
    try {
        db.emplace(path, SQLITE_OPEN_READONLY);
    } catch (const Failure& failure) {
        return failure.message();
    }
    sqlite3_busy_timeout(db->get(), busyTimeoutMs);
    sqlite3_progress_handler(db->get(), 10000, interruptWhenStopped, const_cast<std::atomic_bool*>(stop));
    sqlite3_stmt* statement = nullptr;
    const char* sql = depth == CheckDepth::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    int rc = sqlite3_prepare_v2(db->get(), sql, -1, &statement, nullptr);
    QStringList problems;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        if (problems.size() == reportedProblems || (rc = sqlite3_step(statement)) != SQLITE_ROW)
            break;
        problems.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
    }
    sqlite3_finalize(statement);
    // A file another connection keeps locked is not known to be damaged.
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        db->fail(QStringLiteral("无法检查数据库, 它正被使用: ") + path);
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        problems.append(db->error());
    return problems.isEmpty() ? QStringLiteral("检查没有结果") : problems.join(u'\n');
}

void rollBackJournalBeside(const QString& path) {
    const Connection db(path, SQLITE_OPEN_READWRITE);
    db.exec("PRAGMA schema_version");
}

void flushFileToDisk(const QString& path) {
    flush(path, O_RDONLY, QStringLiteral("无法写入磁盘: "));
}

void waitForTheNextCommit(const QString& databasePath, std::chrono::milliseconds quiet, const std::atomic_bool* stop) {
    const QByteArray database = QFile::encodeName(databasePath);
    const QByteArray journal = QFile::encodeName(databasePath + QStringLiteral("-journal"));
    const std::optional<timespec> before = modifiedAt(database);
    if (!before || sinceTheEpoch(*before) < sinceTheEpoch(realTime()) - quiet)
        return;
    const auto end = std::chrono::steady_clock::now() + quiet;
    while (std::chrono::steady_clock::now() < end && !stopRequested(stop)) {
        const std::optional<timespec> now = modifiedAt(database);
        const bool written = !now || now->tv_sec != before->tv_sec || now->tv_nsec != before->tv_nsec;
        if (written && ::access(journal.constData(), F_OK) != 0)
            return;
        std::this_thread::sleep_for(pollForACommit);
    }
}

void flushFileToDiskAndForget(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure(QStringLiteral("无法写入磁盘: ") + path);
    const bool synced = ::fsync(fd) == 0;
    // Only clean pages are dropped, hence after the fsync; failing, they stay cached.
    if (synced)
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    if (!synced)
        throw Failure(QStringLiteral("无法写入磁盘: ") + path);
}

void flushFileToDiskInSteps(const QString& path, const std::atomic_bool* stop) {
    constexpr off_t step = 1 << 20;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Failure(QStringLiteral("无法写入磁盘: ") + path);
    struct stat status {};
    bool synced = ::fstat(fd, &status) == 0;
    for (off_t offset = 0; synced && offset < status.st_size && !stopRequested(stop); offset += step)
        synced =
            ::sync_file_range(fd, offset, step,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0;
    // The fsync that follows finds the data written and has only the file's metadata left.
    synced = synced && ::fsync(fd) == 0;
    if (synced)
        (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    if (!synced)
        throw Failure(QStringLiteral("无法写入磁盘: ") + path);
}

void flushFolderToDisk(const QString& path) {
    flush(path, O_RDONLY | O_DIRECTORY, QStringLiteral("无法写入磁盘: "));
}
