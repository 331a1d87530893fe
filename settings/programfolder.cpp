/*
 * Finds the folder of the running program and works out the command that starts a tool lying in
 * it.
 */
#include "settings/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

QString companionCommand(const QString& programFolder, const QString& tool) {
    const QString inFolder = QDir(programFolder).absoluteFilePath(tool);
    const QString onPath = QStandardPaths::findExecutable(tool);
    // Canonical paths resolve links, so a link on PATH to this folder's tool matches. A tool
    // missing here has an empty canonical path and does not.
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(inFolder).canonicalFilePath())
        return tool;
    return inFolder.contains(u' ') ? u'"' + inFolder + u'"' : inFolder;
}
