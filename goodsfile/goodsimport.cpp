/*
 * Brings a CSV catalogue into the shop database, writing nothing until the whole file is judged.
 * checkFile reads the file once, turns records into articles, collects notes and keeps the
 * accepted rows in CheckedFile. decide compares them with the numbers in the shop, and outcomeOf
 * says whether the import may go on. Only then does importGoods open the database for writing,
 * decide again inside the transaction and let writeRows replay the kept rows. A stop or an
 * exception inside the transaction rolls it back.
 */
#include "goodsfile/goodsimport.h"

#include "backup/backup.h"
#include "core/failure.h"
#include "core/numbers.h"
#include "goodsfile/checkedrows.h"
#include "goodsfile/columns.h"
#include "goodsfile/csvreader.h"
#include "goodsfile/goodsvalues.h"
#include "store/store.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 progressEvery = 4096;

// A catalogue file opened for reading: its reader and its columns, standing on the first
// record of data.
class CatalogueFile {
public:
    CatalogueFile(const QString& path, std::optional<TextEncoding> encoding) : m_file(path) {
        const QFileInfo info(path);
        if (!info.exists())
            throw Failure(QStringLiteral("文件不存在: ") + path);
        if (!info.isFile())
            throw Failure(QStringLiteral("这不是文件: ") + path);
        if (!m_file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("无法读取文件: ") + path + QStringLiteral("\n") + m_file.errorString());
        m_size = m_file.size();
        // CsvReader looks at the first bytes of its device, so it is built only once the file is
        // open. It holds a reference to m_file, which is declared earlier and so outlives it.
        m_reader = std::make_unique<CsvReader>(m_file, encoding);
        if (!m_reader->next(m_first))
            throw Failure(QStringLiteral("文件中没有商品: ") + path);
        m_columns = goodsColumns(m_first.fields);
        // The first record had to be read to find the columns. Without a header it is an article
        // itself, so next hands it out before going on with the reader; a header is dropped.
        m_pendingFirst = !m_columns.header;
    }

    bool next(CsvRecord& record) {
        if (m_pendingFirst) {
            m_pendingFirst = false;
            record = m_first;
            return true;
        }
        return m_reader->next(record);
    }

    const GoodsColumns& columns() const { return m_columns; }
    const CsvReader& reader() const { return *m_reader; }
    qint64 size() const { return m_size; }

private:
    QFile m_file;
    qint64 m_size = 0;
    std::unique_ptr<CsvReader> m_reader;
    CsvRecord m_first;
    GoodsColumns m_columns;
    bool m_pendingFirst = false;
};

// The article of a record, or nothing when the record is refused; what is said about it
// goes to notes.
std::optional<Article> articleOf(const CsvRecord& record, const GoodsColumns& columns, std::vector<ImportNote>& notes) {
    auto note = [&](ImportNote::Kind kind, int column, const QString& text) {
        notes.push_back({record.line, kind, column < 0 ? QString() : columns.caption(column), text});
    };
    if (record.unclosedQuote) {
        note(ImportNote::Kind::Refused, -1, QStringLiteral("引号没有闭合, 从这一行到文件末尾都读不出来"));
        return std::nullopt;
    }
    bool refused = false;
    // A short row is refused for each needed column it lacks: with the price in column 2 (from 0),
    // the row 123,Tea has two fields and fails there.
    auto cell = [&](int column) -> const QString* {
        if (column < record.fields.size())
            return &record.fields[column];
        note(ImportNote::Kind::Refused, column, QStringLiteral("这一行没有这一列"));
        refused = true;
        return nullptr;
    };
    auto value = [&](int column, CellValue (*read)(const QString&)) -> double {
        const QString* text = cell(column);
        if (!text)
            return 0;
        const CellValue reading = read(*text);
        if (!reading.problem.isEmpty()) {
            note(ImportNote::Kind::Refused, column, reading.problem);
            refused = true;
        } else if (!reading.warning.isEmpty()) {
            note(ImportNote::Kind::Warning, column, reading.warning);
        }
        return reading.value.value_or(0);
    };
    Article article;
    article.number = value(columns.number, readGoodsNumber);
    const QString* name = cell(columns.name);
    article.price = value(columns.price, readPrice);
    // Tested after all three columns, so one run reports the problems of each. Past this point
    // name is not null, since cell sets refused whenever it returns nullptr.
    if (refused)
        return std::nullopt;
    article.name = *name;
    return article;
}

// A goods number and the line it stands on.
struct NumberLine {
    double number;
    qint64 line;
    // Equal numbers order by line, so after sorting the first row of a number leads its group and
    // is the one kept.
    bool operator<(const NumberLine& other) const {
        return number < other.number || (number == other.number && line < other.line);
    }
};

// rows holds the accepted records with repeats included, because a repeat is known only after the
// sort; duplicateLines tells writeRows which ones to pass over.
struct CheckedFile {
    std::vector<NumberLine> kept;       // the first row of each number, sorted by number
    std::vector<qint64> duplicateLines; // sorted
    QString numberColumn;
    CheckedRows rows;
};

void reportProgress(const ImportProgress& progress, const QString& phase, qint64 rows, const CatalogueFile& file) {
    if (progress)
        progress(phase, rows, file.reader().bytesRead(), file.size());
}

void checkFile(const QString& path, const ImportOptions& options, ImportReport& report, CheckedFile& checked,
               const ImportProgress& progress) {
    CatalogueFile file(path, options.encoding);
    report.encoding = file.reader().encoding();
    report.separator = file.reader().separator();
    report.header = file.columns().header;
    report.ignoredColumns = file.columns().ignored;
    checked.numberColumn = file.columns().caption(file.columns().number);
    std::vector<NumberLine> all;
    CsvRecord record;
    const QString phase = QStringLiteral("检查");
    while (file.next(record)) {
        if (++report.rows % progressEvery == 0)
            reportProgress(progress, phase, report.rows, file);
        if (const std::optional<Article> article = articleOf(record, file.columns(), report.notes)) {
            all.push_back({article->number, record.line});
            checked.rows.append(record.line, *article);
        } else
            ++report.refused;
    }
    reportProgress(progress, phase, report.rows, file);
    // A file with only a header gets past CatalogueFile, which needs just one record, and is
    // caught here.
    if (report.rows == 0)
        throw Failure(QStringLiteral("文件中没有商品: ") + path);
    // The rows kept are compacted into the front of the same vector: 16 bytes a row, once.
    std::sort(all.begin(), all.end());
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (kept > 0 && all[i].number == all[kept - 1].number) {
            report.notes.push_back(
                {all[i].line, ImportNote::Kind::Refused, checked.numberColumn,
                 QStringLiteral("%1 与第 %2 行重复").arg(goodsNumberText(all[i].number)).arg(all[kept - 1].line)});
            checked.duplicateLines.push_back(all[i].line);
            ++report.refused;
        } else {
            all[kept++] = all[i];
        }
    }
    all.resize(kept);
    checked.kept = std::move(all);
    // The lines were collected in order of goods number, but writeRows walks them by line.
    std::sort(checked.duplicateLines.begin(), checked.duplicateLines.end());
}

std::vector<double> existingAmong(Store& store, const std::vector<NumberLine>& kept) {
    std::vector<double> numbers;
    numbers.reserve(kept.size());
    for (const NumberLine& row : kept)
        numbers.push_back(row.number);
    return store.existingGoodsNumbers(numbers);
}

// A binary search, so the numbers that existingAmong returns must be in ascending order.
bool contains(const std::vector<double>& sorted, double number) {
    return std::binary_search(sorted.begin(), sorted.end(), number);
}

// The counts and the conflict notes of the rows kept, against the numbers in the shop.
void decide(const CheckedFile& checked, const std::vector<double>& existing, const ImportOptions& options,
            const QString& numberColumn, ImportReport& report) {
    // importGoods can call this twice on the same report, so the conflict notes and counts of the
    // earlier call are cleared first. The refused rows and their notes come from checkFile and
    // stay.
    std::erase_if(report.notes, [](const ImportNote& note) { return note.kind == ImportNote::Kind::Conflict; });
    report.added = report.updated = report.skipped = report.conflicts = 0;
    for (const NumberLine& row : checked.kept) {
        if (!contains(existing, row.number)) {
            ++report.added;
        } else if (options.existing == ExistingArticles::Update) {
            ++report.updated;
        } else if (options.existing == ExistingArticles::Skip) {
            ++report.skipped;
        } else {
            ++report.conflicts;
            report.notes.push_back({row.line, ImportNote::Kind::Conflict, numberColumn,
                                    QStringLiteral("%1 已是本店的商品").arg(goodsNumberText(row.number))});
        }
    }
    std::stable_sort(report.notes.begin(), report.notes.end(),
                     [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
}

ImportReport::Outcome outcomeOf(const ImportReport& report, const ImportOptions& options) {
    // Conflicts come first, and skipBad does not get past them: 2 conflicts and 3 refused rows
    // give StoppedByConflicts with or without it.
    if (report.conflicts > 0)
        return ImportReport::Outcome::StoppedByConflicts;
    if (report.refused > 0 && !options.skipBad)
        return ImportReport::Outcome::StoppedByRefusedRows;
    return ImportReport::Outcome::Imported;
}

// The write, inside the open import transaction: every row that the check kept is added, or
// replaces the article of its number.
void writeRows(Store& store, CheckedFile& checked, const std::vector<double>& existing, const ImportOptions& options,
               const ImportReport& report, const ImportProgress& progress) {
    checked.rows.rewind();
    size_t duplicate = 0;
    qint64 rows = 0, line = 0;
    Article article;
    const QString phase = QStringLiteral("写入");
    while (checked.rows.next(line, article)) {
        if (++rows % progressEvery == 0 && progress)
            progress(phase, rows, rows, report.rows);
        while (duplicate < checked.duplicateLines.size() && checked.duplicateLines[duplicate] < line)
            ++duplicate;
        if (duplicate < checked.duplicateLines.size() && checked.duplicateLines[duplicate] == line)
            continue;
        // With Skip neither branch runs and the shop's article stays. With Conflict an existing
        // number cannot get here, because the outcome would have stopped the import.
        if (!contains(existing, article.number))
            store.addImportedArticle(article);
        else if (options.existing == ExistingArticles::Update)
            store.replaceImportedArticle(article);
    }
    // Rows that articleOf refused were not stored, so the count can end below report.rows; this
    // last call sets the amount done to the total.
    if (progress)
        progress(phase, rows, report.rows, report.rows);
}

} // namespace

ImportReport importGoods(const QString& databasePath, const QString& path, const ImportOptions& options,
                         const ImportProgress& progress) {
    ImportReport report;
    report.dryRun = options.dryRun;
    CheckedFile checked;
    {
        // Read-only until the import is sure to write: a refused import or a dry run leaves
        // even a database the store would otherwise bring up to date as it was.
        Store reader;
        reader.open(databasePath, Store::Access::ReadOnly);
        checkFile(path, options, report, checked, progress);
        decide(checked, existingAmong(reader, checked.kept), options, checked.numberColumn, report);
    }
    if (progress)
        progress(QStringLiteral("查找"), qint64(checked.kept.size()), qint64(checked.kept.size()),
                 qint64(checked.kept.size()));
    report.outcome = outcomeOf(report, options);
    // The outcome ignores dryRun, so a dry run that finds nothing in the way also says Imported,
    // and report.dryRun marks the difference. With nothing to add or update, as when Skip meets
    // only known numbers, the database is not opened for writing.
    if (options.dryRun || report.outcome != ImportReport::Outcome::Imported || report.added + report.updated == 0)
        return report;
    // Opening for writing brings a database from before the journal up to date, after the
    // day's copy of it.
    Store writer([](const QString& databaseFile) { backupBeforeSchemaChange(databaseFile, QDate::currentDate()); });
    writer.open(databasePath);
    writer.beginImport();
    try {
        // Looked up again under the write lock: an article the till stored since counts.
        const std::vector<double> existing = existingAmong(writer, checked.kept);
        // If the till stored number 5 after the first look, it turns here from added into a
        // conflict, an update or a skip, and the report carries the counts of this second look.
        decide(checked, existing, options, checked.numberColumn, report);
        report.outcome = outcomeOf(report, options);
        if (report.outcome != ImportReport::Outcome::Imported) {
            writer.rollbackImport();
            return report;
        }
        writeRows(writer, checked, existing, options, report, progress);
        writer.commitImport();
    } catch (...) {
        // Also reached when commitImport throws, and for exceptions other than Failure.
        writer.rollbackImport();
        throw;
    }
    return report;
}
