#pragma once

#include <QString>

// The folder that holds the program file, where Config.ini and the default database live;
// the working directory plays no part. Only the program's start reads it: every window gets
// the folder handed down, so that a test runs the program on a folder of its own.
QString programFolder();

// How the shop runs a companion tool of the program folder (corvane-backup, …) from a console:
// by its bare name where that name on PATH is this folder's tool (the package links every tool
// into /usr/bin), else by its full path, in double quotes when it holds a blank.
QString companionCommand(const QString& programFolder, const QString& tool);
