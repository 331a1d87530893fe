// corvane-newdb [--if-missing] PATH: creates an empty shop database at PATH, a file or a
// PostgreSQL URI naming an existing database on a server (the shop's tables are made in it).
// With --if-missing an existing file, or a database that has them, is left as it is.
#include "core/failure.h"
#include "core/toolkitmessages.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char* const help = "用法: corvane-newdb [--if-missing] 数据库路径\n"
                         "\n"
                         "建立一个空的商店数据库: 商品、临时、业绩三张表和销售记录表。\n"
                         "数据库路径是一个文件 (如 数据库.mdb), 或 PostgreSQL 服务器上\n"
                         "一个已有的空数据库 (postgresql://用户@主机:端口/库名), 表建在其中。\n"
                         "已有的文件或已有本店表的数据库不会被改动。\n"
                         "\n"
                         "  --if-missing  已有时什么也不做, 退出码为 0\n"
                         "  -h, --help    显示本说明\n"
                         "\n"
                         "成功时退出码为 0, 失败时为 1, 命令行有误时为 2。\n";

} // namespace

int main(int argc, char* argv[]) {
    keepToolkitMessagesOff();
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        std::fputs(help, stdout);
        return 0;
    }
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    // An unknown option is never taken for a file name.
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        std::fputs(help, stderr);
        return 2;
    }
    const QString path = args.first();
    try {
        if (ifMissing && Store::exists(path))
            return 0;
        Store::createEmpty(path);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
