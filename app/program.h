#pragma once

#include "backup/backupscheduler.h"
#include "catalogue/cataloguecommands.h"
#include "store/tilllock.h"
#include "terminal/main.h"

#include <memory>
#include <optional>

struct Platform;

// The whole program: the terminal window and the windows and commands of its menu, and the
// background work on the database.
class Program {
public:
    explicit Program(Platform& platform);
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
    // Outlives the window's connection: see store/tilllock.cpp.
    std::optional<TillLock> m_tillLock;
    std::unique_ptr<Main> m_main;
    std::unique_ptr<CatalogueCommands> m_catalogue;
    std::unique_ptr<BackupScheduler> m_backups;
};
