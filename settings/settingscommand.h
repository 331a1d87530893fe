#pragma once

#include <QString>

class Launcher;

// The 设置 command: opens Config.ini of the program folder in the desktop's text editor
// without waiting, making an empty one first when there is none. Throws Failure when the
// file cannot be made or the editor cannot be started.
void openSettingsFile(Launcher& launcher, const QString& folder);
