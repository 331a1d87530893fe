#pragma once

#include "platform/platform.h"
#include "platform/qtplatform.h"
#include "platform/qtprinter.h"

// The seams on the real toolkit and the system's default printer, as the program runs.
struct RealPlatform {
    QtDialogs dialogs;
    QtLinePrinter printer;
    SystemClock clock;
    ProcessLauncher launcher;
    EventLoopExit exit;
    Platform platform{dialogs, printer, clock, launcher, exit};
};
