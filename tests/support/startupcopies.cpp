#include "support/startupcopies.h"

#include "support/testshop.h"

#include "app/program.h"
#include "backup/backupfiles.h"

#include <QDir>
#include <QTest>

namespace {

// A copy or a check of a whole database file on a machine busy with other builds.
constexpr int backgroundRunTimeout = 60000;

} // namespace

QStringList backupFilesAfterStartUp(Program& program, const TestShop& shop) {
    // A run that does not end leaves its partial copy in the list, which the caller's compare shows.
    (void)QTest::qWaitFor([&] { return program.backups().endedRuns() >= 1; }, backgroundRunTimeout);
    return QDir(backupFolderOf(shop.databasePath())).entryList(QDir::Files);
}
