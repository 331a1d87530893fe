/*
 * Derives each backup path and file name from the database path alone, so the functions share no
 * state. Daily copies are recognised by name, ordered by the day in that name, and thinned out by
 * rotation. Files still being written carry the process number in their names, which lets the
 * clean-up functions tell leftovers from work in progress. Folder creation, permissions and the
 * final rename report failures by throwing, while deletions ignore theirs.
 */
#include "backup/backupfiles.h"

#include "core/datekeys.h"
#include "core/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace {

constexpr int keptDailyCopies = 30;
constexpr int keptMonthlyCopies = 12;

// Splits at the last dot, as completeBaseName() does: shop.v2.mdb gives .mdb here and a copy named
// shop.v2-20261222.mdb. Without a suffix no dot is added.
QString extensionOf(const QFileInfo& database) {
    return database.suffix().isEmpty() ? QString() : QStringLiteral(".") + database.suffix();
}

// The exact name of a copy: the database's name, a dash, eight digits, its extension.
QRegularExpression copyNamePattern(const QString& databasePath) {
    const QFileInfo database(databasePath);
    // Escaping makes dots and brackets in the database's name match literally, and the anchors
    // keep out partial files, whose names go on after the extension.
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(database.completeBaseName()) +
                              QStringLiteral("-(\\d{8})") + QRegularExpression::escape(extensionOf(database)) +
                              QStringLiteral("$"));
}

// Digits too long for toLongLong() arrive as 0 and count as gone; zero and negative numbers must
// not reach kill(), where they address process groups.
bool processIsGone(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return true;
    // Signal 0 only probes. A process of another user fails with EPERM, not ESRCH, and so counts
    // as running.
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

QString backupFolderOf(const QString& databasePath) {
    return QFileInfo(databasePath).absoluteDir().filePath(QStringLiteral("备份"));
}

QString dailyCopyPath(const QString& databasePath, const QDate& day) {
    const QFileInfo database(databasePath);
    return QDir(backupFolderOf(databasePath))
        .filePath(database.completeBaseName() + u'-' + dayKey(day) + extensionOf(database));
}

QList<BackupCopy> dailyCopies(const QString& databasePath) {
    const QRegularExpression pattern = copyNamePattern(databasePath);
    QList<BackupCopy> copies;
    const QFileInfoList files = QDir(backupFolderOf(databasePath)).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
        // Eight digits need not be a date: 20261399 fits the pattern but is skipped here.
        if (match.hasMatch() && day.isValid())
            copies.append({file.filePath(), day, file.size()});
    }
    // copiesToRemove relies on this order, both to count the newest and to group months.
    std::sort(copies.begin(), copies.end(), [](const BackupCopy& a, const BackupCopy& b) { return a.day > b.day; });
    return copies;
}

// A copy stays if either rule keeps it. With a copy for each day from 1 November to 22 December,
// the 30 newest reach back to 23 November, 1 November stays as its month's first, and 2 to 22
// November are removed.
QStringList copiesToRemove(const QList<BackupCopy>& copies) {
    QSet<QString> kept;
    for (int i = 0; i < copies.size() && i < keptDailyCopies; ++i)
        kept.insert(copies.at(i).path);
    // Newest first, so the copies of a month stand together and the last of them is its first.
    QList<int> months;
    QStringList firstOfMonth;
    for (const BackupCopy& copy : copies) {
        // Counts months across years, so the same month of two years differs: December 2026 is
        // 24324, January 2027 is 24325.
        const int month = copy.day.year() * 12 + copy.day.month();
        if (months.isEmpty() || months.last() != month) {
            months.append(month);
            firstOfMonth.append(copy.path);
        } else {
            firstOfMonth.last() = copy.path;
        }
    }
    for (int i = 0; i < firstOfMonth.size() && i < keptMonthlyCopies; ++i)
        kept.insert(firstOfMonth.at(i));
    QStringList removed;
    for (const BackupCopy& copy : copies) {
        if (!kept.contains(copy.path))
            removed.append(copy.path);
    }
    return removed;
}

// A copy that cannot be deleted stays in the folder and is considered again at the next rotation.
void rotateDailyCopies(const QString& databasePath) {
    for (const QString& path : copiesToRemove(dailyCopies(databasePath)))
        QFile::remove(path);
}

// The process number keeps two programs copying on the same day from writing to one file, and
// removeAbandonedPartials reads it back.
QString partialPathOf(const QString& finalPath) {
    return finalPath + QStringLiteral(".partial-") + QString::number(QCoreApplication::applicationPid());
}

void makeBackupFolder(const QString& databasePath) {
    const QString folder = backupFolderOf(databasePath);
    const QByteArray name = QFile::encodeName(folder);
    // Creating first and looking at the error afterwards tolerates another process making the
    // folder in between. A folder already there keeps its permissions; a plain file of that name
    // is a failure.
    if (::mkdir(name.constData(), 0775) != 0) {
        if (errno == EEXIST && QFileInfo(folder).isDir())
            return;
        throw Failure(QStringLiteral("无法创建备份文件夹: ") + folder);
    }
    // The umask trims the mode given to mkdir() but not the one given to chmod().
    if (::chmod(name.constData(), 02775) != 0)
        throw Failure(QStringLiteral("无法设置备份文件夹的权限: ") + folder);
}

void shareWithTheGroup(const QString& path) {
    if (::chmod(QFile::encodeName(path).constData(), 0664) != 0)
        throw Failure(QStringLiteral("无法设置文件的权限: ") + path);
}

void removeAbandonedPartials(const QString& databasePath) {
    const QFileInfo database(databasePath);
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(database.completeBaseName()) +
                                     QStringLiteral("-\\d{8}") + QRegularExpression::escape(extensionOf(database)) +
                                     QStringLiteral("\\.partial-(\\d+)$"));
    const QDir folder(backupFolderOf(databasePath));
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        // A partial copy of a process that still runs is still being written.
        if (match.hasMatch() && processIsGone(match.captured(1).toLongLong()))
            QFile::remove(folder.filePath(name));
    }
}

// Staying in the database's own folder keeps the last rename within one file system, which
// rename() requires.
QString restoringPathOf(const QString& databasePath) {
    return databasePath + QStringLiteral(".restoring-") + QString::number(QCoreApplication::applicationPid());
}

void removeAbandonedRestores(const QString& databasePath) {
    const QFileInfo database(databasePath);
    // Built on the full file name, extension included, because restoringPathOf appends to the
    // whole path.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(database.fileName()) +
                                     QStringLiteral("\\.restoring-(\\d+)$"));
    const QDir folder = database.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        // A restore that still runs is still putting its copy in place.
        if (match.hasMatch() && processIsGone(match.captured(1).toLongLong()))
            QFile::remove(folder.filePath(name));
    }
}

void renameInto(const QString& from, const QString& to) {
    // QFile::rename() refuses a target that exists; std::rename() replaces it.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Failure(QStringLiteral("无法改名: ") + from + QStringLiteral(" -> ") + to);
}
