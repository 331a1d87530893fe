/*
 * Starts the till's window program. The command line is answered first and the display checked
 * next; only then are the toolkit, the platform seams and the program object built, each needing
 * the ones before it. A failed start-up ends with status 1, otherwise the event loop runs until
 * the till is closed.
 */
#include "app/program.h"
#include "app/realplatform.h"
#include "core/toolkitmessages.h"
#include "platform/translations.h"
#include "settings/programfolder.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

const char* const help = "用法: corvane [--help | --version]\n"
                         "\n"
                         "Corvane 收银台: 扫描或输入商品编号, 收款, 打印小票; 管理商品目录, 查看营业额。\n"
                         "程序读取它所在文件夹中的 Config.ini, 数据库是其中 [系统设置] 数据库路径\n"
                         "所指的文件或服务器, 没有设置时是同一文件夹中的 数据库.mdb。\n"
                         "\n"
                         "配套工具 (各有 --help): corvane-goods 商品目录的导入导出, corvane-sales 销售记录,\n"
                         "corvane-backup 数据库的备份和恢复, corvane-newdb 建立空数据库,\n"
                         "corvane-printer-test 打印机测试页。\n"
                         "\n"
                         "  -h, --help    显示本说明\n"
                         "  --version     显示版本\n";

// Compares whole arguments, skipping the program name; a null shortOption means there is no short
// form and must not reach strcmp.
bool asked(int argc, char* argv[], const char* option, const char* shortOption = nullptr) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0 || (shortOption != nullptr && std::strcmp(argv[i], shortOption) == 0))
            return true;
    }
    return false;
}

// Without a display the toolkit would abort with a message of its own.
bool displayReachable() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[]) {
    keepToolkitMessagesOff();
    // Answered before the toolkit starts, so that they work without a display too.
    if (asked(argc, argv, "--help", "-h")) {
        std::fputs(help, stdout);
        return 0;
    }
    if (asked(argc, argv, "--version")) {
        std::fputs("corvane " CORVANE_VERSION "\n", stdout);
        return 0;
    }
    if (!displayReachable()) {
        std::fputs("没有图形显示 (DISPLAY 没有设置), 收银程序无法启动。请在桌面上启动它。\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    const QString folder = programFolder();
    installChineseTranslations(app, folder);
    // Has to outlive program, which keeps a reference to seams.platform; locals are destroyed in
    // reverse order, so program goes first.
    RealPlatform seams(folder);
    Program program(seams.platform, folder);
    if (!program.start())
        return 1;
    const int status = app.exec();
    // A nonzero loop status wins; after 0 the requested one counts, so 0 and 3 give 3.
    return status != 0 ? status : seams.exit.requestedStatus();
}
