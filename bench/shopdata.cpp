/*
 * Derives each field of a made-up article from its index by fixed arithmetic and writes a whole
 * shop of such articles to a SQLite file on demand. cachedShopDatabase returns a file that is
 * already in the cache. Otherwise it lets Store create an empty database under a temporary name,
 * has fillArticles insert the indexes 0 to articles - 1, and then renames the file to its cached
 * name.
 */
#include "shopdata.h"

#include "core/failure.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <array>
#include <stdexcept>

namespace shopdata {

namespace {

// Bump when the generated data or the schema change, so that stale caches are not reused.
constexpr int dataVersion = 4;

// The parts combine to 10 × 15 × 30 × 11 = 49,500 names, and 15 kinds × 30 products give the 450
// of the two-keyword search. A changed entry count changes these rates, and the keyword functions
// below must use entries that stand here.
const std::array origins = {u"东北", u"四川", u"云南", u"山东", u"广式", u"台式", u"港式", u"北京", u"上海", u"新疆"};
const std::array kinds = {u"精选", u"特级", u"优质", u"家庭装", u"经典", u"原味", u"无糖", u"低脂",
                          u"手工", u"有机", u"新鲜", u"进口",   u"香辣", u"五香", u"纯正"};
const std::array products = {u"牛肉面", u"矿泉水", u"绿茶饮料", u"苏打饼干", u"巧克力", u"纯牛奶", u"酸奶",   u"方便面",
                             u"花生油", u"大米",   u"挂面",     u"洗衣粉",   u"牙膏",   u"洗发水", u"卫生纸", u"火腿肠",
                             u"瓜子",   u"薯片",   u"果汁",     u"啤酒",     u"酱油",   u"陈醋",   u"食盐",   u"白糖",
                             u"鸡蛋",   u"面包",   u"月饼",     u"糖果",     u"咖啡",   u"豆浆"};
const std::array sizes = {u"500毫升", u"250克", u"1升",     u"100克", u"5千克", u"12袋装",
                          u"24瓶",    u"2.5升", u"330毫升", u"1千克", u"6连包"};

// Mixes the index so that neighbouring articles do not share their name parts.
quint64 mixed(qint64 index, quint64 salt) {
    quint64 x = quint64(index) * 0x9E3779B97F4A7C15ull + salt;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return x;
}

template <typename Parts> QString part(const Parts& parts, qint64 index, quint64 salt) {
    return QString::fromUtf16(parts[mixed(index, salt) % parts.size()]);
}

void check(int status, sqlite3* db, const char* what) {
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

void fillArticles(const QString& path, qint64 articles) {
    sqlite3* db = nullptr;
    check(sqlite3_open(QFile::encodeName(path).constData(), &db), db, "open");
    // Only the generation runs without a journal and without syncing: the file is renamed
    // into the cache once it is complete.
    exec(db, "PRAGMA synchronous = OFF");
    exec(db, "PRAGMA journal_mode = OFF");
    // A negative cache size counts KiB, so this allows 256 MiB of pages.
    exec(db, "PRAGMA cache_size = -262144");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)", -1, &insert, nullptr),
          db, "prepare");
    for (qint64 i = 0; i < articles; ++i) {
        const QByteArray name = articleName(i).toUtf8();
        sqlite3_bind_double(insert, 1, goodsNumber(i));
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because name is destroyed at the end of
        // each pass.
        sqlite3_bind_text(insert, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, price(i));
        check(sqlite3_step(insert), db, "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

} // namespace

QString goodsNumberDigits(qint64 index) {
    // 2654435761 is prime to 10, so multiplying by it permutes the residues modulo 10^10.
    const quint64 body = (quint64(index) * 2654435761ull + 1234567ull) % 10000000000ull;
    // Index 0 gives body 1234567, so the first 12 digits are 690001234567. Weighted 1, 3, 1, 3 and
    // so on they sum to 93, and the check digit is (10 - 3) % 10 = 7. The outer % 10 turns 10 into
    // 0 when the sum ends in 0.
    QString digits = QStringLiteral("69") + QStringLiteral("%1").arg(body, 10, 10, QLatin1Char('0'));
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return digits + QString::number((10 - sum % 10) % 10);
}

double goodsNumber(qint64 index) {
    return goodsNumberDigits(index).toDouble();
}

QString articleName(qint64 index) {
    return part(origins, index, 1) + part(kinds, index, 2) + part(products, index, 3) + QStringLiteral(" ") +
           part(sizes, index, 4);
}

double price(qint64 index) {
    // The remainder runs from 0 to 19949, so prices run from 0.50 to 199.99.
    return double(50 + mixed(index, 5) % 19950) / 100.0;
}

QString searchKeywords() {
    return QStringLiteral("香辣 牛肉面");
}

QString fewHitsKeywords() {
    return QStringLiteral("四川香辣牛肉面 500毫升");
}

QString cachedShopDatabase(const QString& cacheFolder, qint64 articles) {
    QDir().mkpath(cacheFolder);
    const QString path = QDir(cacheFolder).filePath(QStringLiteral("shop-v%1-%2.db").arg(dataVersion).arg(articles));
    if (QFileInfo::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".partial");
    QFile::remove(partial);
    try {
        Store::createEmpty(partial);
    } catch (const Failure& failure) {
        throw std::runtime_error(failure.message().toStdString());
    }
    fillArticles(partial, articles);
    // The rename comes last, so the cached name appears only once all inserts have been committed.
    if (!QFile::rename(partial, path))
        throw std::runtime_error("cannot move the generated database into the cache");
    return path;
}

qint64 pendingArticle(qint64 articles, int lineCount, int line) {
    return qint64(line) * (articles / lineCount) + (articles / lineCount) / 2;
}

} // namespace shopdata
