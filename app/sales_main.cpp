// corvane-sales: the sales journal of the shop from the command line; see salesToolHelp().
#include "core/toolkitmessages.h"
#include "platform/qtplatform.h"
#include "platform/translations.h"
#include "printing/shopprinter.h"
#include "sales/salestool.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char* argv[]) {
    keepToolkitMessagesOff();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Only printing and message boxes need the toolkit; the other commands run anywhere.
    // Printing needs no screen: from a console without one the toolkit runs offscreen, and
    // what --message would show goes to the console, as no one could close the box.
    std::unique_ptr<QCoreApplication> app;
    bool screen = false;
    if (salesToolNeedsToolkit(arguments)) {
        screen = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !screen)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        installChineseTranslations(*app, QCoreApplication::applicationDirPath());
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
    QtDialogs dialogs;
    SalesTool tool{folder, printer, clock, out, err, screen ? &dialogs : nullptr};
    return tool.run(arguments);
}
