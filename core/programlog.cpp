#include "core/programlog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mutex>

Q_LOGGING_CATEGORY(databaseLog, "corvane.database")

namespace {

constexpr qint64 logFileLimit = 1024 * 1024;

// Qt's handler is one for the process; the program's log takes it over while it exists. The
// store may log from the thread a settlement waits on.
std::mutex logMutex;
QtMessageHandler previousHandler = nullptr;
QString logPath;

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

void appendToLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::lock_guard lock(logMutex);
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) +
                   QString::fromLatin1(severity(type));
    if (context.category && qstrcmp(context.category, "default") != 0)
        line += u' ' + QString::fromUtf8(context.category);
    line += QStringLiteral(": ") + message + u'\n';
    file.write(line.toUtf8());
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    appendToLog(type, context, message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

ProgramLog::ProgramLog(const QString& path) {
    {
        std::lock_guard lock(logMutex);
        logPath = path;
        if (QFileInfo(path).size() > logFileLimit) {
            QFile::remove(path + QStringLiteral(".1"));
            QFile::rename(path, path + QStringLiteral(".1"));
        }
    }
    previousHandler = qInstallMessageHandler(handle);
}

ProgramLog::~ProgramLog() {
    qInstallMessageHandler(previousHandler);
    std::lock_guard lock(logMutex);
    previousHandler = nullptr;
    logPath.clear();
}

QString ProgramLog::pathIn(const QString& folder) {
    return folder + QStringLiteral("/corvane.log");
}
