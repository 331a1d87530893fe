// corvane-newdb [--if-missing] PATH: creates an empty shop database at PATH.
// With --if-missing an existing file is left as it is and the tool succeeds.
#include "core/failure.h"
#include "store/store.h"

#include <QCoreApplication>
#include <QFileInfo>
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
    if (ifMissing && QFileInfo::exists(path))
        return 0;
    try {
        Store::createEmpty(path);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
