#pragma once

#include "backup/backupscheduler.h"
#include "backup/tilllock.h"
#include "catalogue/cataloguecommands.h"
#include "core/programlog.h"
#include "store/store.h"
#include "terminal/main.h"

#include <memory>
#include <optional>

struct Platform;

// The shop context and the whole program: the one connection to the shop database, the
// operator name, the program folder and the platform seams, and the terminal window and the
// windows and commands of its menu, each handed the parts it uses; and the background work on
// the database.
class Program {
public:
    // The folder holds Config.ini and, by default, the shop database.
    Program(Platform& platform, const QString& folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs the terminal window's start-up and shows it, then starts the check and the day's
    // copy in the background; false when start-up failed.
    bool start();

    Main& main() { return *m_main; }
    CatalogueCommands& catalogue() { return *m_catalogue; }
    BackupScheduler& backups() { return *m_backups; }

private:
    void connectCommands();
    void startBackups();
    bool tillIsIdle() const;

    Platform& m_platform;
    const QString m_folder;
    // The program's log, corvane.log beside it, from first to last.
    ProgramLog m_log;
    // The till's operator, 操作员 of Config.ini ("Default" when it gives none).
    const QString m_operatorName;
    // Outlives the connections to the database: see backup/tilllock.cpp.
    std::optional<TillLock> m_tillLock;
    // Declared before the windows, which work on it until they are gone.
    Store m_store;
    std::unique_ptr<Main> m_main;
    std::unique_ptr<CatalogueCommands> m_catalogue;
    std::unique_ptr<BackupScheduler> m_backups;
};
