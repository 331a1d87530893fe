#pragma once

#include <QString>
#include <QStringList>

class Clock;
class LinePrinter;
class QTextStream;

// corvane-sales: the shop's sales journal from the command line. It reads the database that
// Config.ini in the program folder names (or --db PATH) and changes nothing in it.
struct SalesTool {
    QString programFolder;
    LinePrinter& printer;
    const Clock& clock;
    QTextStream& out;
    QTextStream& err;

    // Runs one command (the arguments without the program name); returns the exit status:
    // 0 done, 1 refused or failed (said on err), 2 not understood (help on err).
    int run(const QStringList& arguments);
};

// Whether the command prints, and so needs the printer and its toolkit.
bool salesToolPrints(const QStringList& arguments);

QString salesToolHelp();
