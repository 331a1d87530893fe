// settlingloop FOLDER [JOB | --sales N | --scans K | --shop-printer | --returns [JOB]]: a till that settles
// one-unit sales of article 1 (price 1) on the shop database that Config.ini in FOLDER names
// (by default the file in FOLDER) without end, and writes "settled" once each settlement has
// returned. With --sales N it ends with status 0 after N sales, as a till of several sharing a
// database on a server. With --scans K each sale is K scans of one unit, each followed by
// "scanned". Its printer writes the name of each job to FOLDER/spool as the job reaches it.
// With JOB it kills itself right after its JOB-th job has reached the printer, before the
// till hears of it. With --shop-printer the receipts go to the printer Config.ini names, as
// the shop's till sends them. With --returns (and 扩展功能=1 in Config.ini) each settled sale is
// returned whole through the return window, its receipt's barcode scanned there, and
// "returned" written once the return has settled; JOB then counts refund receipts as jobs
// too. The durability test kills it at arbitrary moments too. A scan or a settlement that could
// not reach the database server (its message box says so) is done again, as a cashier does once
// the server is back.
#include "app/program.h"
#include "core/failure.h"
#include "printing/shopprinter.h"
#include "support/modalwindow.h"
#include "support/recordingplatform.h"
#include "support/windowcontrols.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Takes the message boxes shown: true when they were all the server's; then they are forgotten.
bool onlyServerMessages(RecordingDialogs& dialogs) {
    for (const QString& text : dialogs.messageTexts())
        if (!text.startsWith(QStringLiteral("数据库服务器")))
            return false;
    dialogs.clear();
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool counted = argc == 4 && std::strcmp(argv[2], "--sales") == 0;
    const bool scanned = argc == 4 && std::strcmp(argv[2], "--scans") == 0;
    const bool shopPrinter = argc == 3 && std::strcmp(argv[2], "--shop-printer") == 0;
    const bool returning = argc >= 3 && std::strcmp(argv[2], "--returns") == 0;
    if (argc != 2 && argc != 3 && !counted && !scanned && !(returning && argc == 4)) {
        std::fprintf(stderr,
                     "usage: settlingloop FOLDER [JOB | --sales N | --scans K | --shop-printer | --returns [JOB]]\n");
        return 2;
    }
    const int sales = counted ? std::atoi(argv[3]) : -1;
    const int scans = scanned ? std::atoi(argv[3]) : 1;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    RecordingPlatform seams;
    RecordingDialogs& dialogs = seams.dialogs;
    RecordingPrinter& printer = seams.printer;
    RecordingExit& exit = seams.exit;
    printer.spoolPath = folder + QStringLiteral("/spool");
    const int lastJob =
        returning ? (argc == 4 ? std::atoi(argv[3]) : 0) : (argc == 3 && !shopPrinter ? std::atoi(argv[2]) : 0);
    int jobs = 0;
    printer.delivered = [&] {
        if (++jobs == lastJob)
            std::raise(SIGKILL);
    };
    ShopPrinter configured(folder);
    Platform platform{dialogs, configured, seams.clock, seams.launcher, exit};
    Program program(shopPrinter ? platform : seams.platform, folder);
    if (!program.start())
        return 1;
    // The start-up's own boxes (the opening float of a shift among them) are not a scan's: the
    // loop reads a box shown after a scan as the server's answer lost, so it starts with none.
    dialogs.clear();
    Main& main = program.main();
    const TerminalControls ui(main);
    const auto failed = [&] {
        std::fprintf(stderr, "%s\n", qPrintable(dialogs.messageTexts().join(u'\n')));
        return 1;
    };
    for (int sale = 0; sale != sales; ++sale) {
        for (int scan = 0; scan < scans; ++scan) {
            ui.Text1->setText(QStringLiteral("1"));
            QTest::keyClick(ui.Text1, Qt::Key_Return);
            if (!dialogs.shown.isEmpty()) {
                if (!onlyServerMessages(dialogs))
                    return failed();
                // What the lost answer left of the scan is in the database: the list shows it.
                try {
                    main.ReList();
                } catch (const Failure&) {
                }
                if (ui.TotMoney->text() != QStringLiteral("%1.00").arg(scan + 1))
                    --scan;
                continue;
            }
            if (scanned) {
                std::fputs("scanned\n", stdout);
                std::fflush(stdout);
            }
        }
        // Paid as the list stands: a scan whose answer was lost may have counted a unit more.
        for (int attempt = 0;; ++attempt) {
            ui.Text2->setText(ui.TotMoney->text());
            ui.Command1->click();
            if (!exit.statuses.isEmpty())
                return failed();
            if (shopPrinter || printer.documents.size() == 1)
                break;
            if (!printer.documents.isEmpty() || dialogs.shown.isEmpty() || !onlyServerMessages(dialogs) ||
                attempt > 100)
                return failed();
        }
        const QString receipt = shopPrinter ? QString() : printer.documents.first().barcode;
        printer.documents.clear();
        std::fputs("settled\n", stdout);
        std::fflush(stdout);
        if (!returning)
            continue;
        // The customer brings it all back with the receipt.
        whenModalOpens([receipt](QWidget* window) {
            auto* box = window->findChild<QLineEdit*>(QStringLiteral("单号"));
            box->setText(receipt);
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_F2);
            QTest::keyClick(box, Qt::Key_F12);
        });
        main.findChild<QAction*>(QStringLiteral("退货"))->trigger();
        if (!exit.statuses.isEmpty() || printer.documents.size() != 1) {
            std::fprintf(stderr, "%s\n", qPrintable(dialogs.messageTexts().join(u'\n')));
            return 1;
        }
        printer.documents.clear();
        // The refund's message is the return's own; the next scan looks for the server's only.
        dialogs.clear();
        std::fputs("returned\n", stdout);
        std::fflush(stdout);
    }
    return 0;
}
