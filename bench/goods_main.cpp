// corvane-bench-goods ARGUMENTS…: the goods tool's command as corvane-goods runs it, then the
// line "shown" and the process's peak resident set, for the memory case.
#include "childprocess.h"

#include "goodsfile/goodscommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::FILE* report = std::fopen("/dev/null", "w");
    const int status = runGoodsCommand(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(),
                                       report ? report : stdout, stderr);
    if (report)
        std::fclose(report);
    std::fputs(shownLine, stdout);
    writePeakRss();
    return status;
}
