#pragma once

#include "platform/platform.h"
#include "platform/qtplatform.h"
#include "printing/shopprinter.h"

// The seams on the real toolkit and the printer Config.ini names, as the program runs.
struct RealPlatform {
    // The program folder holds Config.ini, which names the printer.
    explicit RealPlatform(const QString& folder) : printer(folder) {}

    QtDialogs dialogs;
    ShopPrinter printer;
    SystemClock clock;
    ProcessLauncher launcher;
    EventLoopExit exit;
    Platform platform{dialogs, printer, clock, launcher, exit};
};
