#pragma once

#include <QString>

// The folder that holds the program file, where Config.ini and the default database live;
// the working directory plays no part. Only the program's start reads it: every window gets
// the folder handed down, so that a test runs the program on a folder of its own.
QString programFolder();
