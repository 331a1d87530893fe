#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/programexit.h"

// The printer line model, in printing/lineprinter.h.
class LinePrinter;

// The seams to the platform, handed to every window: the real ones in the program,
// recording fakes in tests.
struct Platform {
    Dialogs& dialogs;
    LinePrinter& printer;
    Clock& clock;
    Launcher& launcher;
    ProgramExit& exit;
};
