/*
 * Builds a shop database filled with a regular pattern of settled sales and keeps it in a cache
 * folder for later runs. cachedJournalDatabase() has the store create an empty database under a
 * partial name, lets fillJournal() write the rows, and renames the file once it is complete.
 * Inside fillJournal() a sale's lines are written first, then the sale itself, then its chain
 * entry, whose hash builds on the entry before; sales must therefore be chained in number order.
 * Articles, quantities and times follow from the sale and line counters, not from chance or the
 * clock.
 */
#include "journalyear.h"

#include "shopdata.h"

#include "store/chainform.h"
#include "store/store.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace journalyear {

namespace {

const QDate firstDay(2026, 1, 1);

// Accepts DONE and ROW beside OK, so the same check serves sqlite3_step() as well as open, prepare
// and exec.
void check(int status, sqlite3* db, const char* what) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The caller owns the statement and must finalize it before the database is closed. The SQL text
// doubles as the label of the error.
sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), db, sql);
    return statement;
}

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this function
    // returns, before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A statement must be reset before it can be bound again. Reset keeps the old bindings, so callers
// bind every parameter anew for each row.
void stepAndReset(sqlite3* db, sqlite3_stmt* statement) {
    check(sqlite3_step(statement), db, "insert");
    sqlite3_reset(statement);
}

void fillJournal(const QString& path, int days) {
    sqlite3* db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = OFF; BEGIN", nullptr, nullptr, nullptr), db,
          "begin");
    sqlite3_stmt* sale =
        prepare(db, "INSERT INTO 销售单 (单号, 时间, 日期, 操作员, 合计, 现金, 支票, 刷卡, 找零, 状态) "
                    "VALUES (?, ?, ?, 'Default', ?, ?, 0, 0, ?, '已结算')");
    sqlite3_stmt* line = prepare(db, "INSERT INTO 销售明细 (单号, 行号, 商品编号, 商品名, 数量, 单价) "
                                     "VALUES (?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* takings = prepare(db, "INSERT INTO 业绩 (日期, 销售额) VALUES (?, ?)");
    // Each sale chained as the till chains it, after the chain's start.
    sqlite3_stmt* link =
        prepare(db, "INSERT INTO 校验链 (序号, 类别, 单号, 日期, 上一校验, 校验) VALUES (?, ?, ?, ?, ?, ?)");
    // The start names every kind a new database chains, as the till's first record does.
    check(sqlite3_exec(db, "INSERT INTO 校验链起点 (类别, 此前单号) VALUES ('销售单', 0), ('退货单', 0)", nullptr,
                       nullptr, nullptr),
          db, "start");
    QString previous = chain::hashText(chain::origin());
    // Hashes the entry's content together with the previous hash, stores both, then moves previous
    // on. Calls must come in order of position.
    const auto chainEntry = [&](qint64 position, const ChainEntry& entry) {
        const QString hash = chain::hashText(chain::hashOf(chain::hashFromText(previous), entry.content));
        sqlite3_bind_int64(link, 1, position);
        bindText(link, 2, entry.kind);
        sqlite3_bind_int64(link, 3, entry.number);
        bindText(link, 4, entry.dayKey);
        bindText(link, 5, previous);
        bindText(link, 6, hash);
        stepAndReset(db, link);
        previous = hash;
    };
    // The start entry takes position 1, so sale n is chained at position n + 1.
    chainEntry(1, chain::startEntry({{chain::saleKind, 0}, {chain::returnKind, 0}},
                                    firstDay.toString(QStringLiteral("yyyyMMdd"))));
    int number = 0;
    for (int day = 0; day < days; ++day) {
        const QDate date = firstDay.addDays(day);
        const QString dayKey = date.toString(QStringLiteral("yyyyMMdd"));
        double dayTotal = 0;
        for (int s = 0; s < salesPerDay; ++s) {
            ++number;
            double total = 0;
            SaleRecord record;
            for (int l = 0; l < linesPerSale; ++l) {
                // Spreads the lines over articles 0 to 999 and quantities 1 to 3. Sale 1 gets
                // articles 7, 138 and 269 in quantities 2, 3 and 1.
                const qint64 article = (qint64(number) * 7 + l * 131) % 1000;
                const double quantity = 1 + (number + l) % 3;
                sqlite3_bind_int(line, 1, number);
                sqlite3_bind_int(line, 2, l + 1);
                sqlite3_bind_double(line, 3, shopdata::goodsNumber(article));
                bindText(line, 4, shopdata::articleName(article));
                sqlite3_bind_double(line, 5, quantity);
                sqlite3_bind_double(line, 6, shopdata::price(article));
                stepAndReset(db, line);
                total += quantity * shopdata::price(article);
                record.lines.append({shopdata::goodsNumber(article), shopdata::articleName(article), quantity,
                                     shopdata::price(article)});
            }
            // Cash is the total rounded up to a whole unit, so the change is below 1: a total of
            // 12.30 is paid with 13.
            const double cash = std::ceil(total);
            const QString time =
                QDateTime(date, QTime(8, 0).addSecs(s * 120)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            sqlite3_bind_int(sale, 1, number);
            bindText(sale, 2, time);
            bindText(sale, 3, dayKey);
            sqlite3_bind_double(sale, 4, total);
            sqlite3_bind_double(sale, 5, cash);
            sqlite3_bind_double(sale, 6, cash - total);
            stepAndReset(db, sale);
            dayTotal += total;
            // The chained content is made from this record, so it must carry the same values as
            // the rows just inserted.
            record.number = number;
            record.timeText = time;
            record.dayKey = dayKey;
            record.operatorName = QStringLiteral("Default");
            record.goodsTotal = total;
            record.cash = cash;
            record.change = cash - total;
            record.state = SaleState::Settled;
            chainEntry(number + 1, chain::entryOf(record));
        }
        bindText(takings, 1, dayKey);
        sqlite3_bind_double(takings, 2, dayTotal);
        stepAndReset(db, takings);
    }
    // sqlite3_close() refuses to close a database that still has unfinalized statements.
    for (sqlite3_stmt* statement : {sale, line, takings, link})
        sqlite3_finalize(statement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

} // namespace

QString cachedJournalDatabase(const QString& cacheFolder, int days) {
    QDir().mkpath(cacheFolder);
    // The name holds the day count but nothing else about the content. A change to what
    // fillJournal() writes needs a new number after the v, or the old cached file is returned.
    const QString path = QDir(cacheFolder).filePath(QStringLiteral("journal-v3-%1days.db").arg(days));
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".partial");
    // Clears what an interrupted run may have left behind.
    QFile::remove(partial);
    Store::createEmpty(partial);
    fillJournal(partial, days);
    // The final name appears only after the commit, so a file found under it is complete.
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot keep the journal database in the cache");
    return path;
}

// Whole-number division: 365 days gives day 182 after 1 January, "20260702".
QString middleDay(int days) {
    return firstDay.addDays(days / 2).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace journalyear
