#pragma once

#include "platform/platform.h"
#include "support/fakeclock.h"
#include "support/recordingdialogs.h"
#include "support/recordinglauncher.h"
#include "support/recordingprinter.h"

// The recording seams: what a window showed, printed, beeped and started can be read back.
struct RecordingPlatform {
    RecordingDialogs dialogs;
    RecordingPrinter printer;
    FakeClock clock;
    RecordingLauncher launcher;
    RecordingExit exit;
    Platform platform{dialogs, printer, clock, launcher, exit};
};
