// corvane-backup: the shop database's copies; `corvane-backup --help` tells how.
#include "backup/backupcommand.h"
#include "core/toolkitmessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

// Passes the typed arguments, without the leading program name, to runBackupCommand together with
// one reading of the clock; the status it returns becomes the exit code.
int main(int argc, char* argv[]) {
    keepToolkitMessagesOff();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runBackupCommand(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(),
                            QDateTime::currentDateTime(), out, err);
}
