// corvane-goods import|export FILE [options]: the catalogue in and out as CSV; scale-test CODE…:
// what the till makes of a label scale's codes (see --help).
#include "core/toolkitmessages.h"
#include "goodsfile/goodscommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    keepToolkitMessagesOff();
    QCoreApplication app(argc, argv);
    return runGoodsCommand(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(), stdout,
                           stderr);
}
