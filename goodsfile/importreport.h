#pragma once

#include "goodsfile/textencoding.h"

#include <QString>
#include <QStringList>

#include <vector>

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

// The report as the tool prints it: the summary first (the file's layout, the ignored
// columns, the counts and the outcome), then the notes kind by kind (refused rows, conflicts,
// warnings), at most shownNotesPerKind of each in the file's order, a line "… 另有 N 行" for
// the rest of a kind.
constexpr int shownNotesPerKind = 20;
QStringList reportLines(const ImportReport& report);
// Whether reportLines leaves notes out.
bool reportLeavesNotesOut(const ImportReport& report);
// The whole report, for the report file: the same summary, then every note in the file's order.
QStringList fullReportLines(const ImportReport& report);
