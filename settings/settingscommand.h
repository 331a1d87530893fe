#pragma once

#include <QString>

class Launcher;

// The 设置 command: opens Config.ini of the program folder in the desktop's text editor
// without waiting. Throws Failure when the editor cannot be started.
void openSettingsFile(Launcher& launcher, const QString& folder);
