#pragma once

#include "goodsfile/importreport.h"
#include "goodsfile/textencoding.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// What an import does with a row whose goods number is already in the shop.
enum class ExistingArticles { Conflict, Update, Skip };

struct ImportOptions {
    ExistingArticles existing = ExistingArticles::Conflict;
    // Imports the good rows even when others are refused.
    bool skipBad = false;
    // Reads and checks everything, writes nothing.
    bool dryRun = false;
    // The file's encoding; detected from its bytes when not given.
    std::optional<TextEncoding> encoding;
};

// Called now and then: the phase, the rows done so far, and how far it is of what (bytes of
// the file while checking "检查", once "查找" when the numbers in the shop have been looked
// up, rows while writing "写入").
using ImportProgress = std::function<void(const QString& phase, qint64 rows, qint64 bytesRead, qint64 bytesTotal)>;

// Imports the catalogue file at path into the shop database at databasePath, in two passes.
// The first, on a read-only connection, reads the file a piece at a time, checks every row,
// keeps the good ones in a temporary file and looks up the numbers already in the shop. The
// second, when nothing stops the import, opens the database for writing and, in one
// transaction, looks the numbers up again and writes the kept rows. So the import is all or
// nothing, and the till waits only for the writing. Throws Failure for a database or a file
// that cannot be read (as a catalogue) and for a database error; nothing is written then.
ImportReport importGoods(const QString& databasePath, const QString& path, const ImportOptions& options,
                         const ImportProgress& progress = {});
