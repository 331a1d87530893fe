// corvane-newdb [--if-missing] PATH: creates an empty shop database at PATH, a file or a
// PostgreSQL URI naming an existing database on a server (the shop's tables are made in it).
// With --if-missing an existing file, or a database that has them, is left as it is.
#include "core/failure.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: corvane-newdb [--if-missing] PATH\n");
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
