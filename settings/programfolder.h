#pragma once

#include <QString>

// The program folder: the folder that holds the program file. Config.ini and the default
// database live there; the working directory plays no part.
QString programFolder();

// Puts the program folder elsewhere (tests use a temporary folder); an empty path restores
// the folder of the program file.
void setProgramFolder(const QString& folder);
