#pragma once

#include <QLoggingCategory>

// What the programs say on standard error is their own: the toolkit's notes (such as
// "QStandardPaths: XDG_RUNTIME_DIR not set" under runuser or su, or a display plugin's) are
// for developers and mean nothing at a shop. The programs' own log lines go through this
// category.
Q_DECLARE_LOGGING_CATEGORY(corvaneLog)

// Installed first in main(), before the application object: only the category above reaches
// standard error. A fatal message still does, so that a program that must stop says why.
void keepToolkitMessagesOff();
