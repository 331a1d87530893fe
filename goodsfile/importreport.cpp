/*
 * Turns a finished ImportReport into Chinese text lines, short for the terminal or complete for a
 * file. Both forms start with summaryLines and write a note through noteLine, so they differ just
 * in which notes appear and in what order. The functions read the report and change nothing in it.
 * The wording depends on the outcome and dryRun together, because the counts mean rows written in
 * one case and rows that would be written in the other.
 */
#include "goodsfile/importreport.h"

#include <algorithm>

// Looks at the outcome alone, so it can be true while the report also counts refused rows.
bool ImportReport::succeeds() const {
    return outcome == Outcome::Imported;
}

namespace {

// Any other character, including the null QChar of a fresh report, is captioned as a comma.
QString separatorCaption(QChar separator) {
    if (separator == u'\t')
        return QStringLiteral("制表符");
    if (separator == u';')
        return QStringLiteral("分号");
    return QStringLiteral("逗号");
}

QString noteLine(const ImportNote& note) {
    // Indexed by the value of ImportNote::Kind, so the order must follow the enum: Refused,
    // Conflict, Warning.
    static const QString kinds[] = {QStringLiteral("拒绝"), QStringLiteral("冲突"), QStringLiteral("警告")};
    QString line = kinds[int(note.kind)] + QStringLiteral(" 第 %1 行").arg(note.line);
    if (!note.column.isEmpty())
        line += QStringLiteral(", ") + note.column;
    return line + QStringLiteral(": ") + note.text;
}

QString countsLine(const ImportReport& report) {
    QString line = QStringLiteral("新增 %1 条, 更新 %2 条, 跳过 %3 条, 拒绝 %4 条")
                       .arg(report.added)
                       .arg(report.updated)
                       .arg(report.skipped)
                       .arg(report.refused);
    if (report.conflicts > 0)
        line += QStringLiteral(", 冲突 %1 条").arg(report.conflicts);
    return line;
}

QString outcomeLine(const ImportReport& report) {
    const QString dryRun = report.dryRun ? QStringLiteral("试运行: ") : QString();
    switch (report.outcome) {
    case ImportReport::Outcome::Imported:
        // A dry run that would succeed has a sentence of its own; the other outcomes put the
        // dry-run prefix before the usual one.
        return report.dryRun ? QStringLiteral("试运行: 可以导入, 数据库没有改动。") : QStringLiteral("导入完成。");
    case ImportReport::Outcome::StoppedByConflicts:
        return dryRun + QStringLiteral("有 %1 件商品的编号已在本店, 没有导入任何商品 (用 --update 更新它们, 或用 "
                                       "--skip-existing 保留原样)。")
                            .arg(report.conflicts);
    case ImportReport::Outcome::StoppedByRefusedRows:
        return dryRun +
               QStringLiteral("有 %1 行被拒绝, 没有导入任何商品 (用 --skip-bad 只导入其余的行)。").arg(report.refused);
    }
    // Reached only for a value outside the enum. With no default label, compilers can warn when a
    // new outcome is not handled.
    return {};
}

QStringList summaryLines(const ImportReport& report) {
    QStringList lines;
    lines << QStringLiteral("编码 %1, 分隔符 %2, %3, 共 %4 行商品")
                 .arg(encodingCaption(report.encoding), separatorCaption(report.separator),
                      report.header ? QStringLiteral("有表头") : QStringLiteral("无表头 (按前三列读取)"))
                 .arg(report.rows);
    if (!report.ignoredColumns.isEmpty())
        lines << QStringLiteral("忽略的列: ") + report.ignoredColumns.join(QStringLiteral(", "));
    // An import that stopped and a dry run both leave the database alone, so their counts are
    // introduced as what the file would do.
    const bool written = report.outcome == ImportReport::Outcome::Imported && !report.dryRun;
    lines << (written ? QString() : QStringLiteral("未写入数据库; 按文件将会: ")) + countsLine(report);
    lines << outcomeLine(report);
    return lines;
}

// Drives both reportLines and reportLeavesNotesOut. A kind missing here would vanish from the
// short report without being counted as left out, while fullReportLines would still print it.
constexpr ImportNote::Kind kindsInOrder[] = {ImportNote::Kind::Refused, ImportNote::Kind::Conflict,
                                             ImportNote::Kind::Warning};

qsizetype notesOfKind(const ImportReport& report, ImportNote::Kind kind) {
    return std::count_if(report.notes.begin(), report.notes.end(),
                         [kind](const ImportNote& note) { return note.kind == kind; });
}

} // namespace

QStringList reportLines(const ImportReport& report) {
    QStringList lines = summaryLines(report);
    for (const ImportNote::Kind kind : kindsInOrder) {
        qsizetype shown = 0;
        for (const ImportNote& note : report.notes) {
            if (note.kind == kind && shown < shownNotesPerKind) {
                lines << noteLine(note);
                ++shown;
            }
        }
        // With 25 warnings, 20 are shown and the closing line says 5 more; with 20 or fewer the
        // rest is 0 and no line is added.
        if (const qsizetype rest = notesOfKind(report, kind) - shown; rest > 0)
            lines << QStringLiteral("… 另有 %1 行").arg(rest);
    }
    return lines;
}

// The limit holds for each kind separately: 20 refused rows and 20 warnings all fit, 21 warnings
// alone do not.
bool reportLeavesNotesOut(const ImportReport& report) {
    return std::any_of(std::begin(kindsInOrder), std::end(kindsInOrder),
                       [&](ImportNote::Kind kind) { return notesOfKind(report, kind) > shownNotesPerKind; });
}

QStringList fullReportLines(const ImportReport& report) {
    QStringList lines = summaryLines(report);
    for (const ImportNote& note : report.notes)
        lines << noteLine(note);
    return lines;
}
