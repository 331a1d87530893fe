#pragma once

#include <QString>
#include <QTemporaryDir>

// A throwaway PostgreSQL cluster in a temporary folder (initdb and pg_ctl of Debian's
// postgresql package), reached through a Unix socket in that folder and listening on no TCP
// port. Run as the user postgres where the test runs as root. One per test executable: start
// it in initTestCase; it stops when destroyed.
class ScratchServer {
public:
    // Tests run without fsync; a benchmark compares a server that syncs its commits, as a
    // shop's does, with SQLite's synchronous FULL.
    enum class Commits { Unsynced, Synced };
    explicit ScratchServer(Commits commits = Commits::Unsynced);
    ~ScratchServer();
    ScratchServer(const ScratchServer&) = delete;
    ScratchServer& operator=(const ScratchServer&) = delete;

    // Empty when the server runs; otherwise why it could not be started, for QSKIP.
    QString unavailable() const { return m_unavailable; }
    QString socketFolder() const;
    // The URI of a database on the server, as 数据库路径 names it.
    QString uri(const QString& database) const;
    // Makes an empty database (no tables) and returns its URI; an empty text when it failed.
    QString createDatabase(const QString& database);
    // Runs an SQL text with psql on a database; false when psql failed.
    bool psql(const QString& database, const QString& text);

    // Makes a role that must give its password over the socket (every other role is trusted).
    bool addRoleWithPassword(const QString& role, const QString& password);

    // Stopping and starting again, for a server that goes away in the middle of a sale.
    bool stop();
    bool start();
    bool isRunning() const { return m_running; }

private:
    QStringList asServerUser(const QString& program, const QStringList& arguments) const;
    bool run(const QString& program, const QStringList& arguments, QString* errors = nullptr) const;

    QTemporaryDir m_dir;
    QString m_bin;
    QString m_unavailable;
    Commits m_commits;
    bool m_running = false;
};
