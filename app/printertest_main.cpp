// corvane-printer-test [程序文件夹]: prints a test slip on the printer Config.ini names.
#include "core/failure.h"
#include "core/toolkitmessages.h"
#include "printing/calibrationslip.h"
#include "printing/printersettings.h"
#include "printing/shopprinter.h"
#include "settings/programfolder.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char* const help = "用法: corvane-printer-test [程序文件夹]\n"
                         "\n"
                         "按程序文件夹中 Config.ini 的 [系统设置] 打印一张测试页:\n"
                         "51 格标尺、列号、按收据栏位排列的中文和数字、所用编码,\n"
                         "启用时还有切纸和钱箱指令。不写入任何文件。\n"
                         "\n"
                         "  打印机      空 = 系统默认打印机; /dev/usb/lp0 等设备文件;\n"
                         "              tcp://主机:端口 网络打印机; cups:队列 CUPS 原始队列\n"
                         "  打印机编码  GB18030 (默认), GB18030-无FS, UTF-8, 位图\n"
                         "  纸宽        80 (默认) 或 58\n"
                         "  切纸        1 (默认) 或 0\n"
                         "  钱箱        0 (默认) 或 1\n"
                         "\n"
                         "不给程序文件夹时用本程序所在的文件夹。成功时退出码为 0, 失败时为 1。\n";

// Converts to the locale's encoding, as a console expects, and ends the line, which fputs does not
// do by itself.
void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
}

} // namespace

// Exits with 0 after a slip or the help, with 2 when the command line is wrong, and with 1 when
// reading the settings or printing throws a Failure.
int main(int argc, char* argv[]) {
    keepToolkitMessagesOff();
    // The slip is drawn without a window: no display is needed, as on a till reached remotely.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so QT_QPA_PLATFORM has to be set before
    // it.
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        std::fputs(help, stdout);
        return 0;
    }
    // A leading dash is taken as an unknown option, not as a folder: both "-x" and "a b" end here
    // with status 2.
    if (args.size() > 1 || (args.size() == 1 && args.first().startsWith(u'-'))) {
        std::fputs(help, stderr);
        return 2;
    }
    const QString folder = args.isEmpty() ? programFolder() : args.first();
    try {
        // Read before the printer is used, so a Failure here ends the run with nothing printed;
        // the same settings then shape the slip and name the printer in the closing message.
        const PrinterSettings settings = readPrinterSettings(folder);
        ShopPrinter printer(folder);
        printCalibrationSlip(printer, settings);
        print(stdout, QStringLiteral("测试页已送到 ") + printerDescription(settings));
    } catch (const Failure& failure) {
        print(stderr, failure.message());
        return 1;
    }
    return 0;
}
