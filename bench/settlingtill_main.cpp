// corvane-bench-settlingtill FOLDER SALES: a till on the shop database that Config.ini in
// FOLDER names, with the recording seams of the tests. Once started it writes "ready" and
// waits for a line on its standard input; then it settles SALES one-unit sales of article 1
// through its window (the goods number and Enter, 100 in cash, the settle button), and writes
// "done" when the last has returned. Any other outcome ends it with status 1.
#include "app/program.h"
#include "support/recordingplatform.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench-settlingtill FOLDER SALES\n");
        return 2;
    }
    RecordingPlatform seams;
    Program program(seams.platform, args.at(0));
    if (!program.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(seams.dialogs.messageTexts().join(u'\n')));
        return 1;
    }
    const TerminalControls ui(program.main());
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char go[16];
    if (std::fgets(go, sizeof go, stdin) == nullptr) {
        std::fputs("no signal to start\n", stderr);
        return 1;
    }
    const int sales = args.at(1).toInt();
    for (int sale = 0; sale < sales; ++sale) {
        ui.Text1->setText(QStringLiteral("1"));
        QTest::keyClick(ui.Text1, Qt::Key_Return);
        ui.Text2->setText(QStringLiteral("100"));
        ui.Command1->click();
        if (!seams.exit.statuses.isEmpty() || seams.printer.documents.size() != 1) {
            std::fprintf(stderr, "%s\n", qPrintable(seams.dialogs.messageTexts().join(u'\n')));
            return 1;
        }
        seams.printer.documents.clear();
    }
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    return 0;
}
