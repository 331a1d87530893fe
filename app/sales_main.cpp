// corvane-sales: the sales journal of the shop from the command line; see salesToolHelp().
#include "platform/qtplatform.h"
#include "platform/shopprinter.h"
#include "sales/salestool.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Only printing needs the toolkit and a display; the other commands run anywhere.
    std::unique_ptr<QCoreApplication> app;
    if (salesToolPrints(arguments)) {
        // Printing needs no screen: from a console without one the toolkit runs offscreen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")) ||
        arguments.contains(QStringLiteral("help"))) {
        out << salesToolHelp();
        return 0;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    // Reprints and the day's report go to the printer Config.ini names, as the till's do.
    ShopPrinter printer(folder);
    SystemClock clock;
    SalesTool tool{folder, printer, clock, out, err};
    return tool.run(arguments);
}
