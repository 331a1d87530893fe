// settlingloop FOLDER: a till that settles one-unit sales of article 1 (price 1) on the shop
// database in FOLDER without end, and writes "settled" once each settlement has returned.
// The durability test kills it at arbitrary moments.
#include "app/program.h"
#include "support/recordingplatform.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: settlingloop FOLDER\n");
        return 2;
    }
    RecordingPlatform seams;
    RecordingDialogs& dialogs = seams.dialogs;
    RecordingPrinter& printer = seams.printer;
    RecordingExit& exit = seams.exit;
    Program program(seams.platform, QString::fromLocal8Bit(argv[1]));
    if (!program.start())
        return 1;
    Main& main = program.main();
    const TerminalControls ui(main);
    for (;;) {
        ui.Text1->setText(QStringLiteral("1"));
        QTest::keyClick(ui.Text1, Qt::Key_Return);
        ui.Text2->setText(QStringLiteral("1"));
        ui.Command1->click();
        if (!exit.statuses.isEmpty() || printer.documents.size() != 1) {
            std::fprintf(stderr, "%s\n", qPrintable(dialogs.messageTexts().join(u'\n')));
            return 1;
        }
        printer.documents.clear();
        std::fputs("settled\n", stdout);
        std::fflush(stdout);
    }
}
