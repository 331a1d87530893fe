#pragma once

#include "catalogue/cataloguecommands.h"
#include "terminal/main.h"

#include <memory>

struct Platform;

// The whole program: the terminal window and the windows and commands of its menu.
class Program {
public:
    explicit Program(Platform& platform);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs the terminal window's start-up and shows it; false when start-up failed.
    bool start();

    Main& main() { return *m_main; }
    CatalogueCommands& catalogue() { return *m_catalogue; }

private:
    void connectCommands();

    Platform& m_platform;
    std::unique_ptr<Main> m_main;
    std::unique_ptr<CatalogueCommands> m_catalogue;
};
