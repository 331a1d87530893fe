#include "app/program.h"
#include "app/translations.h"
#include "platform/platform.h"
#include "platform/qtplatform.h"
#include "platform/qtprinter.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installChineseTranslations(app);
    QtDialogs dialogs;
    QtLinePrinter printer;
    SystemClock clock;
    ProcessLauncher launcher;
    EventLoopExit exit;
    Platform platform{dialogs, printer, clock, launcher, exit};
    Program program(platform);
    if (!program.start())
        return 1;
    const int status = app.exec();
    return status != 0 ? status : exit.requestedStatus();
}
