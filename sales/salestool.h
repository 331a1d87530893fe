#pragma once

#include <QString>
#include <QStringList>

class Clock;
class Dialogs;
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
    // Where --message shows what the command said, for a run from the desktop's menu.
    Dialogs* dialogs = nullptr;

    // Runs one command (the arguments without the program name); returns the exit status:
    // 0 done, 1 refused or failed (said on err), 2 not understood (help on err). With
    // --message, what it said goes into one message box instead.
    int run(const QStringList& arguments);

private:
    int runCommand(QStringList arguments);
};

// Whether the command prints or shows a message box, and so needs the toolkit.
bool salesToolNeedsToolkit(const QStringList& arguments);

QString salesToolHelp();
