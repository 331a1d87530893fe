#include "app/program.h"
#include "app/realplatform.h"
#include "platform/translations.h"
#include "settings/programfolder.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = programFolder();
    installChineseTranslations(app, folder);
    RealPlatform seams(folder);
    Program program(seams.platform, folder);
    if (!program.start())
        return 1;
    const int status = app.exec();
    return status != 0 ? status : seams.exit.requestedStatus();
}
