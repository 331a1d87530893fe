/*
 * Builds and runs a private PostgreSQL cluster by calling the server's own command-line tools. The
 * constructor goes from finding the tools through folder ownership and initdb to start(), and the
 * first step that fails leaves its reason in m_unavailable and ends the sequence. Every command
 * passes through run(), which changes to the user postgres when the process is root. m_running
 * follows the result of the last start() or stop(), and the destructor relies on it.
 */
#include "support/scratchserver.h"

#include "support/command.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace {

// The newest server version installed.
QString serverBinaries() {
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto version = versions.crbegin(); version != versions.crend(); ++version) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/") + *version + QStringLiteral("/bin");
        // A version folder counts only when it holds both tools, so one with client programs alone
        // is passed over.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

bool runningAsRoot() {
    return geteuid() == 0;
}

} // namespace

ScratchServer::ScratchServer(Commits commits) : m_bin(serverBinaries()), m_commits(commits) {
    if (m_bin.isEmpty()) {
        m_unavailable = QStringLiteral("no PostgreSQL server installed (Debian package postgresql)");
        return;
    }
    if (!m_dir.isValid()) {
        m_unavailable = QStringLiteral("no temporary folder");
        return;
    }
    if (runningAsRoot()) {
        // initdb will run as postgres and make its data folder inside m_dir, which QTemporaryDir
        // opens to its owner alone, so the ownership has to change before initdb is called.
        const passwd* user = getpwnam("postgres");
        if (!user || !hasCommand(QStringLiteral("runuser"))) {
            m_unavailable = QStringLiteral("running as root, but there is no user postgres or no runuser");
            return;
        }
        // The server refuses to run as root: the cluster's folders belong to postgres.
        if (chown(QFile::encodeName(m_dir.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            m_unavailable = QStringLiteral("cannot give the temporary folder to postgres");
            return;
        }
    }
    QString errors;
    // With trust as the default rule, psql() and the addresses from uri() need no password.
    // Skipping the sync saves time on a cluster that is thrown away.
    if (!run(m_bin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
             &errors)) {
        m_unavailable = QStringLiteral("initdb failed: ") + errors;
        return;
    }
    if (!start())
        m_unavailable = QStringLiteral("pg_ctl start failed; see ") + m_dir.filePath(QStringLiteral("server.log"));
}

// This body runs before the members are destroyed, so the server is down by the time m_dir removes
// the folder under it.
ScratchServer::~ScratchServer() {
    if (m_running)
        stop();
}

QString ScratchServer::socketFolder() const {
    return m_dir.path();
}

QString ScratchServer::uri(const QString& database) const {
    return QStringLiteral("postgresql:///") + database + QStringLiteral("?host=") + socketFolder() +
           QStringLiteral("&user=postgres");
}

QString ScratchServer::createDatabase(const QString& database) {
    // The statement needs an existing database to connect to, hence postgres. The quotes keep the
    // name's case; the name itself must hold no double quote.
    if (!psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"") + database + u'"'))
        return {};
    return uri(database);
}

bool ScratchServer::psql(const QString& database, const QString& text) {
    // -X keeps a user's psqlrc from changing the outcome, and ON_ERROR_STOP makes a failing
    // statement show in the exit status that run() tests.
    return run(m_bin + QStringLiteral("/psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("-d"), database, QStringLiteral("-c"), text});
}

bool ScratchServer::addRoleWithPassword(const QString& role, const QString& password) {
    const QString hbaPath = m_dir.filePath(QStringLiteral("data/pg_hba.conf"));
    QFile hba(hbaPath);
    if (!hba.open(QIODevice::ReadOnly))
        return false;
    const QByteArray rules = hba.readAll();
    hba.close();
    // The first matching line counts: the role's line goes before the trusting ones. The
    // file is rewritten in place, so that it stays the server user's.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    hba.write("local all " + role.toUtf8() + " scram-sha-256\n" + rules);
    hba.close();
    // The server reads its rules again only on a reload, so the new line takes effect with the
    // second call. That call is skipped when the role could not be made.
    return psql(QStringLiteral("postgres"),
                QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(role, password)) &&
           psql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
}

bool ScratchServer::stop() {
    // Fast mode disconnects the clients instead of waiting for them to leave, and -w returns only
    // once the server is down. If pg_ctl fails, m_running stays true and the destructor tries
    // again.
    m_running = !run(m_bin + QStringLiteral("/pg_ctl"),
                     {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                      QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    return !m_running;
}

bool ScratchServer::start() {
    // -w waits until the server accepts connections, so a caller may connect as soon as this
    // returns true. The -o text is passed to the server: the socket goes in the temporary folder,
    // the empty listen_addresses turns TCP off, and fsync is turned off only for Unsynced.
    m_running = run(m_bin + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                     m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                     QStringLiteral("-k ") + socketFolder() + QStringLiteral(" -c listen_addresses=''") +
                         (m_commits == Commits::Unsynced ? QStringLiteral(" -c fsync=off") : QString()),
                     QStringLiteral("-w"), QStringLiteral("start")});
    return m_running;
}

QStringList ScratchServer::asServerUser(const QString& program, const QStringList& arguments) const {
    if (!runningAsRoot())
        return QStringList{program} + arguments;
    // The "--" ends runuser's own options, so that arguments such as -D reach the program.
    return QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"),
                       QStringLiteral("--"), program} +
           arguments;
}

bool ScratchServer::run(const QString& program, const QStringList& arguments, QString* errors) const {
    const QStringList command = asServerUser(program, arguments);
    const CommandResult result = runCommand(command.first(), command.mid(1), 60000);
    // errors is filled after success as well as failure; only the exit status decides the result.
    if (errors)
        *errors = QString::fromLocal8Bit(result.all());
    return result.status == 0;
}
