/*
 * Runs pg_dump and pg_restore as child processes to make, check and name the day's dumps of a
 * server database. Making one goes from the parsed URI to a naming path, then to a dump under a
 * partial name that is checked, flushed and renamed, and ends with the rotation of old dumps. The
 * same merged connection details decide the file name and the tools' arguments, so an option in
 * the URI's query affects both. Failures and stop requests travel as exceptions, which let the
 * partial file be removed on the way out.
 */
#include "backup/serverdump.h"

#include "backup/backupfiles.h"
#include "backup/sqlitefile.h"
#include "core/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Also roughly the longest a stop request goes unnoticed while a tool runs.
constexpr int pollMilliseconds = 100;

// A dump lacking even one of these fails its check and is never renamed into place.
const QStringList shopTables = {QStringLiteral("商品"), QStringLiteral("临时"), QStringLiteral("业绩")};

struct ToolResult {
    // Stays -1 when the tool crashes, so callers testing for anything but 0 treat a crash as a
    // failure too.
    int status = -1;
    QByteArray out;
    QString errors;
};

// The tools read the rest of the connection from the environment as libpq does; a server
// that does not answer ends the run after a while instead of holding the thread for minutes.
QProcessEnvironment toolEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return environment;
}

// Throws when the tool is missing, does not start or is stopped; a tool that ran and failed is
// reported through status and errors, for the caller to word.
ToolResult runTool(const QString& name, const QStringList& arguments, const std::atomic_bool* stop) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        throw Failure(QStringLiteral("找不到 ") + name + QStringLiteral(" (Debian 软件包 postgresql-client)"));
    QProcess process;
    process.setProcessEnvironment(toolEnvironment());
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw Failure(QStringLiteral("无法运行 ") + program + QStringLiteral(": ") + process.errorString());
    // waitForFinished returns false on a timeout and also when the process has already ended, so
    // the state is asked as well; otherwise the loop could go on after the end.
    while (!process.waitForFinished(pollMilliseconds) && process.state() != QProcess::NotRunning) {
        if (stop != nullptr && stop->load()) {
            process.kill();
            // The killed tool must be gone before the caller removes the partial file it was
            // writing.
            process.waitForFinished();
            throw Failure(QStringLiteral("备份被中止"));
        }
    }
    ToolResult result;
    result.out = process.readAllStandardOutput();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

// The tables an archive's table of contents lists: "215; 1259 16385 TABLE public 商品 owner".
QStringList tablesListed(const QByteArray& contents) {
    QStringList tables;
    for (const QString& line : QString::fromUtf8(contents).split(u'\n')) {
        // In the line above, word 3 is TABLE and word 5 is 商品. Header lines of the listing start
        // with a semicolon and are passed over.
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() >= 6 && !words.first().startsWith(u';') && words.at(3) == QStringLiteral("TABLE"))
            tables.append(words.at(5));
    }
    return tables;
}

// An empty part was not given by the URI; its argument is then left out and the tool falls back to
// its environment or defaults.
struct Connection {
    QString host;
    QString port;
    QString user;
    QString database;
    QStringList otherOptions; // keyword='value', as a connection string has them
};

// An option of the URI's query wins over the same part before it, as in libpq.
Connection connectionOf(const ServerAddress& address) {
    Connection connection{address.host,
                          address.port >= 0 ? QString::number(address.port) : QString(),
                          address.user,
                          address.database,
                          {}};
    // With port 5432 before the query and port=5433 in it, the loop overwrites the first and 5433
    // is used.
    for (const auto& [key, value] : address.options) {
        if (key == QStringLiteral("host"))
            connection.host = value;
        else if (key == QStringLiteral("port"))
            connection.port = value;
        else if (key == QStringLiteral("user"))
            connection.user = value;
        else if (key == QStringLiteral("dbname"))
            connection.database = value;
        else
            connection.otherOptions.append(key + u'=' + quotedConnectionValue(value));
    }
    return connection;
}

// A plain name as it stands; with other options, or a name the tools would read as a
// connection string, a connection string.
QString databaseArgument(const Connection& connection) {
    // A database named a=b would be taken for a keyword and its value, so it is passed as dbname=
    // with the name quoted.
    const bool plain =
        connection.otherOptions.isEmpty() && !connection.database.contains(u'=') && !isServerUri(connection.database);
    if (plain)
        return connection.database;
    QStringList parts = connection.otherOptions;
    if (!connection.database.isEmpty())
        parts.prepend(QStringLiteral("dbname=") + quotedConnectionValue(connection.database));
    return parts.join(u' ');
}

QString shellQuoted(const QString& argument) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./:=@%+,-]+$"));
    if (safe.match(argument).hasMatch())
        return argument;
    // Inside single quotes a shell takes everything literally except the quote itself, which is
    // closed, escaped and reopened: it's becomes 'it'\''s'. Chinese names and empty arguments are
    // quoted too, as the pattern does not match them.
    return u'\'' + QString(argument).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

} // namespace

QString dumpNamingPath(const QString& programFolder, const ServerAddress& address) {
    const QString database = connectionOf(address).database;
    // Without a name in the URI (a service file names the database), the file copy's name.
    return QDir(programFolder)
        .filePath((database.isEmpty() ? QStringLiteral("数据库") : database) + QStringLiteral(".dump"));
}

// Must give the same path makeDayDump writes to, since runServerBackup looks here to decide
// whether the day still needs a dump.
QString dayDumpPath(const QString& uri, const QString& programFolder, const QDate& day) {
    return dailyCopyPath(dumpNamingPath(programFolder, parseServerUri(uri)), day);
}

QStringList connectionArguments(const ServerAddress& address) {
    const Connection connection = connectionOf(address);
    QStringList arguments;
    if (!connection.host.isEmpty())
        arguments << QStringLiteral("-h") << connection.host;
    if (!connection.port.isEmpty())
        arguments << QStringLiteral("-p") << connection.port;
    if (!connection.user.isEmpty())
        arguments << QStringLiteral("-U") << connection.user;
    const QString database = databaseArgument(connection);
    if (!database.isEmpty())
        arguments << QStringLiteral("-d") << database;
    return arguments;
}

// Reads the archive's table of contents, not the rows: "ok" means that it can be listed and names
// the shop's tables.
QString checkDump(const QString& path, const std::atomic_bool* stop) {
    const ToolResult listed = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), path}, stop);
    if (listed.status != 0)
        return QStringLiteral("pg_restore 无法读取: ") + listed.errors;
    const QStringList tables = tablesListed(listed.out);
    QStringList missing;
    for (const QString& table : shopTables)
        if (!tables.contains(table))
            missing.append(table);
    if (!missing.isEmpty())
        return QStringLiteral("备份中没有本店的表: ") + missing.join(QStringLiteral(", "));
    return QStringLiteral("ok");
}

void writeVerifiedDump(const ServerAddress& address, const QString& finalPath, const std::atomic_bool* stop) {
    const QString partial = partialPathOf(finalPath);
    try {
        const ToolResult dumped =
            runTool(QStringLiteral("pg_dump"),
                    QStringList{QStringLiteral("-Fc"), QStringLiteral("--no-password"), QStringLiteral("-f"), partial} +
                        connectionArguments(address),
                    stop);
        if (dumped.status != 0)
            throw Failure(QStringLiteral("pg_dump 没有完成: ") + address.uri + QStringLiteral("\n") + dumped.errors);
        const QString check = checkDump(partial, stop);
        if (check != QStringLiteral("ok"))
            throw Failure(QStringLiteral("备份检查未通过: ") + address.uri + QStringLiteral("\n") + check);
        // Sharing and flushing come before the rename, so the final name never stands for a file
        // that is unshared or not yet on disk. A stop during the flush does not throw: the
        // stepwise writing ends early, the closing fsync still runs and the dump is put in place.
        shareWithTheGroup(partial);
        flushFileToDiskInSteps(partial, stop);
        renameInto(partial, finalPath);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // The rename itself survives a power cut only once the folder is flushed. The partial name is
    // gone by now, so this needs no clean-up.
    flushFolderToDisk(QFileInfo(finalPath).absolutePath());
}

QString makeDayDump(const QString& uri, const QString& programFolder, const QDate& today,
                    const std::atomic_bool* stop) {
    const ServerAddress address = parseServerUri(uri);
    const QString naming = dumpNamingPath(programFolder, address);
    // The folder must exist before pg_dump writes into it. Rotation comes last, so a dump that
    // fails costs none of the older ones.
    makeBackupFolder(naming);
    removeAbandonedPartials(naming);
    const QString path = dailyCopyPath(naming, today);
    writeVerifiedDump(address, path, stop);
    rotateDailyCopies(naming);
    return path;
}

QString restoreCommandLine(const ServerAddress& address, const QString& dumpPath) {
    // The dump's path is made absolute so that the command works from whatever folder it is run
    // in; --clean with --if-exists drops the old objects first and accepts that some may be
    // absent.
    const QStringList arguments = QStringList{QStringLiteral("pg_restore"), QStringLiteral("--clean"),
                                              QStringLiteral("--if-exists"), QStringLiteral("--single-transaction")} +
                                  connectionArguments(address) + QStringList{QFileInfo(dumpPath).absoluteFilePath()};
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(shellQuoted(argument));
    return quoted.join(u' ');
}
