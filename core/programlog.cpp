#include "core/programlog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <mutex>

Q_LOGGING_CATEGORY(databaseLog, "corvane.database")

namespace {

constexpr qint64 logFileLimit = 1024 * 1024;

// Qt's handler is one for the process; the program's log takes it over while it exists. The
// store may log from the thread a settlement waits on.
std::mutex logMutex;
QtMessageHandler previousHandler = nullptr;
QString logPath;
// Only the first of logs alive at once writes (a test may run two programs side by side).
bool installed = false;

const char* severity(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "";
}

bool databaseLine(const QMessageLogContext& context) {
    return context.category && qstrcmp(context.category, "corvane.database") == 0;
}

// The database log and whatever is critical: the toolkit's chatter is left out, so that a till
// that only started writes no log.
bool logged(QtMsgType type, const QMessageLogContext& context) {
    return type == QtCriticalMsg || type == QtFatalMsg || (type != QtDebugMsg && databaseLine(context));
}

void appendToLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!logged(type, context))
        return;
    std::lock_guard lock(logMutex);
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) +
                   QString::fromLatin1(severity(type));
    line += QStringLiteral(": ") + message + u'\n';
    file.write(line.toUtf8());
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    appendToLog(type, context, message);
    if (databaseLine(context) && type != QtDebugMsg) {
        std::fputs((message + u'\n').toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

ProgramLog::ProgramLog(const QString& path) {
    {
        std::lock_guard lock(logMutex);
        if (installed)
            return;
        installed = m_owner = true;
        logPath = path;
        if (QFileInfo(path).size() > logFileLimit) {
            QFile::remove(path + QStringLiteral(".1"));
            QFile::rename(path, path + QStringLiteral(".1"));
        }
    }
    previousHandler = qInstallMessageHandler(handle);
}

ProgramLog::~ProgramLog() {
    if (!m_owner)
        return;
    qInstallMessageHandler(previousHandler);
    std::lock_guard lock(logMutex);
    previousHandler = nullptr;
    logPath.clear();
    installed = false;
}

QString ProgramLog::pathIn(const QString& folder) {
    return folder + QStringLiteral("/corvane.log");
}
