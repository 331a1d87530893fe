#pragma once

#include <QDateTime>
#include <QStringList>

class QTextStream;

// corvane-backup: lists the copies of the shop database, restores one, or makes one now.
// Returns the exit status: 0 done, 1 failed (nothing changed), 2 wrong use.
int runBackupCommand(const QStringList& arguments, const QString& programFolder, const QDateTime& now, QTextStream& out,
                     QTextStream& err);
