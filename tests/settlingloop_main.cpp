// settlingloop FOLDER: a till that settles one-unit sales of article 1 (price 1) on the shop
// database in FOLDER without end, and writes "settled" once each settlement has returned.
// The durability test kills it at arbitrary moments.
#include "app/program.h"
#include "settings/programfolder.h"
#include "support/recordingplatform.h"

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
    setProgramFolder(QString::fromLocal8Bit(argv[1]));
    RecordingPlatform seams;
    RecordingDialogs& dialogs = seams.dialogs;
    RecordingPrinter& printer = seams.printer;
    RecordingExit& exit = seams.exit;
    Program program(seams.platform);
    if (!program.start())
        return 1;
    Main& main = program.main();
    for (;;) {
        main.Text1->setText(QStringLiteral("1"));
        QTest::keyClick(main.Text1, Qt::Key_Return);
        main.Text2->setText(QStringLiteral("1"));
        main.Command1->click();
        if (!exit.statuses.isEmpty() || printer.documents.size() != 1) {
            std::fprintf(stderr, "%s\n", qPrintable(dialogs.messageTexts().join(u'\n')));
            return 1;
        }
        printer.documents.clear();
        std::fputs("settled\n", stdout);
        std::fflush(stdout);
    }
}
