#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// The goods tool's command line (the arguments after the program name): import or export a
// catalogue file, or check the codes of a label scale (scale-test), on the shop database named
// by --db or by Config.ini in the program folder, which it reads and never writes. The report goes to out, failures and
// progress to err. Returns the exit status: 0 done, 1 refused or failed (nothing changed), 2 a wrong command line.
int runGoodsCommand(const QStringList& arguments, const QString& programFolder, std::FILE* out, std::FILE* err);
