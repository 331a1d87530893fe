/*
 * Finds barcodes by running outside programs on files in a temporary directory: an image is saved
 * there as PNG, a PDF is rendered there page by page, and zbarimg prints a line for each barcode
 * found.
 */
#include "support/barcodes.h"

#include "support/command.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

QStringList zbarLines(const QStringList& images) {
    if (images.isEmpty())
        return {};
    const CommandResult result = runCommand(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q")} + images);
    // No barcode and a program that did not start both end as an empty list; zbarMissing() lets a
    // test tell them apart beforehand.
    return QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

bool zbarMissing() {
    return !hasCommand(QStringLiteral("zbarimg")) || !hasCommand(QStringLiteral("pdftoppm"));
}

QStringList barcodesInImage(const QImage& image) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    if (!image.save(path))
        return {};
    return zbarLines({path});
}

QStringList barcodesInPdf(const QString& pdfPath) {
    QTemporaryDir dir;
    const CommandResult rendered =
        runCommand(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                pdfPath, dir.filePath(QStringLiteral("page"))});
    if (rendered.status != 0)
        return {};
    QStringList images;
    // pdftoppm pads its page numbers with zeros to one width, so order by name is page order.
    for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        images.append(dir.filePath(name));
    return zbarLines(images);
}
