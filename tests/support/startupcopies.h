#pragma once

#include <QStringList>

class Program;
class TestShop;

// The files of the shop's backup folder once the start-up's background run has ended: while it
// runs, its check of the day's copy writes a partial copy beside it.
QStringList backupFilesAfterStartUp(Program& program, const TestShop& shop);
