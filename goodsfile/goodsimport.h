#pragma once

#include "goodsfile/textencoding.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class Store;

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

// One line of the report about one row of the file.
struct ImportNote {
    enum class Kind { Refused, Conflict, Warning };
    qint64 line = 0;
    Kind kind = Kind::Refused;
    QString column;
    QString text;
};

struct ImportReport {
    enum class Outcome { Imported, StoppedByRefusedRows, StoppedByConflicts };
    // In a dry run, the outcome the import would have; nothing is written either way.
    Outcome outcome = Outcome::Imported;
    bool dryRun = false;
    TextEncoding encoding = TextEncoding::Utf8;
    QChar separator;
    bool header = false;
    QStringList ignoredColumns;
    // In the order of the file's lines.
    std::vector<ImportNote> notes;
    qint64 rows = 0;
    qint64 added = 0;
    qint64 updated = 0;
    qint64 skipped = 0;
    qint64 refused = 0;
    qint64 conflicts = 0;

    // Whether the import went, or in a dry run would go, ahead.
    bool succeeds() const;
};

// Called now and then while the file is read: the phase ("检查", "写入"), the rows read so
// far, and the bytes read of the file's size.
using ImportProgress = std::function<void(const QString& phase, qint64 rows, qint64 bytesRead, qint64 bytesTotal)>;

// Imports the catalogue file at path into the store. The file is read twice, a piece at a
// time: first to check every row and look up the numbers already in the shop, without any
// write lock; then, when nothing stops it, once more inside one write transaction that
// adds and updates the articles. So the import is all or nothing, and the till waits only
// for the writing. Throws Failure for a file that cannot be read as a catalogue and for a
// database error; nothing is written then.
ImportReport importGoods(Store& store, const QString& path, const ImportOptions& options,
                         const ImportProgress& progress = {});

// The report as the tool prints it: the file's layout, one line per note, the ignored
// columns, the counts and the outcome.
QStringList reportLines(const ImportReport& report);
