// The goods tool: catalogue files imported in every layout a spreadsheet program writes,
// refused rows and files, all or nothing, the export and the round trip.
#include "goodsfile/goodscommand.h"
#include "goodsfile/goodsimport.h"
#include "goodsfile/textencoding.h"
#include "store/store.h"
#include "support/textfiles.h"
#include "support/toolrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstdio>

namespace {

// A temporary program folder with an empty shop database at the default path, and a side
// connection that arranges and reads rows, held open as a till holds its own.
class TestShop {
public:
    // Qt keeps database connections in one table by name, and a second one under the same name
    // replaces the first. The random name lets two shops exist side by side, as the export test
    // needs.
    TestShop() : m_connection(QUuid::createUuid().toString()) {
        // Comes before the connection is opened, because SQLite would otherwise create an empty
        // file without any tables.
        Store::createEmpty(databasePath());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(databasePath());
        if (!db.open())
            qFatal("cannot open the test database");
    }
    // The connection is closed and unregistered in the body, before the members are destroyed, so
    // the file is no longer open when m_dir deletes the folder. The false keeps the lookup from
    // opening the connection again.
    ~TestShop() {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Passed to the tool as its program folder, the place where it looks for Config.ini and for
    // the default database.
    QString folder() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("数据库.mdb")); }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Config.ini")); }

    // The number is a double because the table also holds fractional ones, such as the 12.5 of the
    // export test.
    void addArticle(double number, const QString& name, double price) {
        exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (?, ?, ?)"), {number, name, price});
    }
    // Runs one statement with its values bound by position and returns the first three columns of
    // each result row. A statement without a result gives an empty list. Failures end the test
    // program, as they would mean a broken setup and not a broken tool.
    QList<QVariantList> exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery query(QSqlDatabase::database(m_connection));
        if (!query.prepare(sql))
            qFatal("%s", qPrintable(query.lastError().text()));
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            qFatal("%s", qPrintable(query.lastError().text()));
        QList<QVariantList> rows;
        while (query.next())
            rows.append({query.value(0), query.value(1), query.value(2)});
        return rows;
    }

private:
    // Deletes the folder with everything in it when the shop goes out of scope.
    QTemporaryDir m_dir;
    QString m_connection;
};

// The tool's command line run in this process, with its output captured.
ToolRun runTool(const QStringList& arguments, const QString& programFolder) {
    // The arguments start with the command, such as import, without a program name in front.
    return runToolInProcess(
        [&](std::FILE* out, std::FILE* err) { return runGoodsCommand(arguments, programFolder, out, err); });
}

// Puts the byte-order mark of the encoding in front, for example FF FE for UTF-16LE, which is what
// the detection goes by.
QByteArray encoded(const QString& text, const char* encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

QByteArray utf8Bom(const QString& text) {
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Equal hashes before and after a run show that no byte of the file changed, which is stricter
// than comparing rows.
QByteArray hashOf(const QString& path) {
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256);
}

// The catalogue as "number|name|price" lines, in table order.
QStringList catalogue(TestShop& shop) {
    QStringList lines;
    // An updated article keeps its rowid and so its place, while new ones follow at the end. The
    // expected lists therefore also tell an update from a delete and insert. The number is printed
    // with two fixed decimals so that a barcode does not turn into scientific notation:
    // 6901234567892 becomes "6901234567892.00".
    for (const QVariantList& row : shop.exec(QStringLiteral("SELECT 商品编号, 商品名, 单价 FROM 商品 ORDER BY rowid")))
        lines << QStringLiteral("%1|%2|%3")
                     .arg(row[0].toDouble(), 0, 'f', 2)
                     .arg(row[1].toString())
                     .arg(row[2].toDouble());
    return lines;
}

} // namespace

// Most tests call the tool's code inside this process; those that concern its own folder, or locks
// shared between processes, start the built program and are skipped when its folder is not known.
class GoodsFileTest : public QObject {
    Q_OBJECT
private slots:
    void encodingFromTheFirstBytes_data();
    void encodingFromTheFirstBytes();
    void importsAFile_data();
    void importsAFile();
    void longListsAreCutWithTheWholeReportInAFile_data();
    void longListsAreCutWithTheWholeReportInAFile();
    void refusesAFileAsAWhole_data();
    void refusesAFileAsAWhole();
    void leavesTheDatabaseByteForByte_data();
    void leavesTheDatabaseByteForByte();
    void findsTheDatabaseThroughConfigIniWithoutWritingIt();
    void theProgramReadsConfigIniOfItsOwnFolder();
    void exportsAndImportsTheSameCatalogue_data();
    void exportsAndImportsTheSameCatalogue();
    void refusesAWrongCommandLine_data();
    void refusesAWrongCommandLine();
    void importsWhileATillSettlesOnTheDatabase();
    void waitsForTheWriteLockLongerThanATillWaits();
    void looksUpAgainWhenTheTillAddsAnArticleMeanwhile_data();
    void looksUpAgainWhenTheTillAddsAnArticleMeanwhile();
};

// Each row gives the bytes of a file, the extra options, the exit status, the complete standard
// output line by line, and the catalogue afterwards.
void GoodsFileTest::importsAFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QStringList>("rows");

    // The same two articles go through several encodings and separators below, so the expected
    // rows stay the same and only the first report line differs.
    const QString chinese =
        QStringLiteral("商品编号,商品名称,单价\r\n6901234567892,可乐,3.5\r\n6901234567908,雪碧,3\r\n");
    const QStringList chineseRows = {QStringLiteral("6901234567892.00|可乐|3.5"),
                                     QStringLiteral("6901234567908.00|雪碧|3")};
    const QString done = QStringLiteral("导入完成。");
    const QString twoAdded = QStringLiteral("新增 2 条, 更新 0 条, 跳过 0 条, 拒绝 0 条");

    QTest::newRow("UTF-8 without a mark, comma separated, a Chinese header")
        << chinese.toUtf8() << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"), twoAdded, done} << chineseRows;
    QTest::newRow("UTF-8 with a byte-order mark")
        << utf8Bom(chinese) << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"), twoAdded, done} << chineseRows;
    // The commas are exchanged before encoding, since in UTF-16 each character takes two bytes.
    QTest::newRow("UTF-16 little-endian with a mark, tab separated, as a spreadsheet's Unicode text")
        << encoded(QString(chinese).replace(u',', u'\t'), "UTF-16LE") << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-16LE, 分隔符 制表符, 有表头, 共 2 行商品"), twoAdded, done}
        << chineseRows;
    QTest::newRow("UTF-16 big-endian with a mark")
        << encoded(chinese, "UTF-16BE") << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-16BE, 分隔符 逗号, 有表头, 共 2 行商品"), twoAdded, done}
        << chineseRows;
    QTest::newRow("GBK, semicolon separated, as a Chinese spreadsheet saves it")
        << gbk(QString(chinese).replace(u',', u';')) << QStringList() << 0
        << QStringList{QStringLiteral("编码 GB18030/GBK, 分隔符 分号, 有表头, 共 2 行商品"), twoAdded, done}
        << chineseRows;
    // In UTF-8 the two characters take six bytes, which also form three valid two-byte GBK
    // characters. Detection would settle on UTF-8, so only the option can lead to the GBK reading,
    // and the expected name is made by decoding the same bytes as GB18030.
    const QByteArray utf8Chinese = QStringLiteral("中文").toUtf8();
    QTest::newRow("--encoding gbk reads bytes that would also be valid UTF-8 as GBK")
        << QByteArray("1," + utf8Chinese + ",2\n") << QStringList{QStringLiteral("--encoding"), QStringLiteral("gbk")}
        << 0
        << QStringList{QStringLiteral("编码 GB18030/GBK, 分隔符 逗号, 无表头 (按前三列读取), 共 1 行商品"),
                       QStringLiteral("新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 0 条"), done}
        << QStringList{QStringLiteral("1.00|") + QStringDecoder("GB18030")(utf8Chinese) + QStringLiteral("|2")};
    // The columns are found by their names and not by position: the number 42 comes from the
    // fourth column and the price from the second.
    QTest::newRow("an English header in another order, an extra column named in the report")
        << QByteArray("Name,Price,Stock,Barcode\nCola,3.50,12,42\n") << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 1 行商品"),
                       QStringLiteral("忽略的列: Stock"), QStringLiteral("新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 0 条"),
                       done}
        << QStringList{QStringLiteral("42.00|Cola|3.5")};
    // Without a header the first line is already an article. The ignored column has no name to
    // report, so it is given by its position.
    QTest::newRow("no header: the first three columns, the fourth ignored")
        << QStringLiteral("7,酱油,8.8,备注\n8,陈醋,6,\n").toUtf8() << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 无表头 (按前三列读取), 共 2 行商品"),
                       QStringLiteral("忽略的列: 第 4 列"), twoAdded, done}
        << QStringList{QStringLiteral("7.00|酱油|8.8"), QStringLiteral("8.00|陈醋|6")};
    QTest::newRow("quoted fields hold separators, doubled quotes and line breaks; line numbers count them")
        << QStringLiteral("编号,品名,售价\r\n1,\"可乐, \"\"大\"\"瓶\r\n2升\",\"5\"\r\n2,\"雪碧\",x\r\n").toUtf8()
        << QStringList{QStringLiteral("--skip-bad")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral("新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 1 条"), done,
                       QStringLiteral("拒绝 第 4 行, 售价: “x” 不是价格")}
        << QStringList{QStringLiteral("1.00|可乐, \"大\"瓶\r\n2升|5")};
    // A warning only: the row is stored and the status stays 0, but the report says that “0012”
    // became 12.
    QTest::newRow("a number with leading zeros is taken as the store keeps it, with a warning")
        << QByteArray("barcode,name,price\n0012,a,1\n") << QStringList() << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 1 行商品"),
                       QStringLiteral("新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 0 条"), done,
                       QStringLiteral("警告 第 2 行, barcode: “0012” 按 12 保存")}
        << QStringList{QStringLiteral("12.00|a|1")};
    // Either bad row is enough to stop the import, so article 1 is not stored although it is good.
    // The counts then say what the file would have done, and the status is 1.
    QTest::newRow("a 16-digit number is refused and stops the whole import")
        << QByteArray("barcode,name,price\n1,a,1\n1234567890123456,b,1\n6.90123E+12,c,1\n") << QStringList() << 1
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 3 行商品"),
                       QStringLiteral("未写入数据库; 按文件将会: 新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 2 条"),
                       QStringLiteral("有 2 行被拒绝, 没有导入任何商品 (用 --skip-bad 只导入其余的行)。"),
                       QStringLiteral("拒绝 第 3 行, barcode: “1234567890123456” 有 16 位有效数字, 商品编号最多 15 位"),
                       QStringLiteral("拒绝 第 4 行, barcode: “6.90123E+12” 是科学计数法, 位数可能已经丢失 "
                                      "(请在表格程序中把这一列设为文本后重新保存)")}
        << QStringList();
    // The separator is a semicolon, so a comma inside a price can only belong to the number.
    // “1,234.50” groups three digits and is read as 1234.5; “1,5” does not and is refused instead
    // of being taken for 1.5 or 15.
    QTest::newRow("a price with ￥ and thousands separators is read, other prices are refused with --skip-bad")
        << QStringLiteral("编号;名称;价格\n1;a;￥1,234.50\n2;b;¥ 3\n3;c;1,5\n4;d;-2\n5;e;\n6;f;12元\n7;g;1.2.3\n")
               .toUtf8()
        << QStringList{QStringLiteral("--skip-bad")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 分号, 有表头, 共 7 行商品"),
                       QStringLiteral("新增 2 条, 更新 0 条, 跳过 0 条, 拒绝 5 条"),
                       done,
                       QStringLiteral("拒绝 第 4 行, 价格: “1,5” 不是价格"),
                       QStringLiteral("拒绝 第 5 行, 价格: “-2” 不是价格"),
                       QStringLiteral("拒绝 第 6 行, 价格: 单价为空"),
                       QStringLiteral("拒绝 第 7 行, 价格: “12元” 不是价格"),
                       QStringLiteral("拒绝 第 8 行, 价格: “1.2.3” 不是价格")}
        << QStringList{QStringLiteral("1.00|a|1234.5"), QStringLiteral("2.00|b|3")};
    QTest::newRow("a duplicate in the file names both lines; the first row is taken")
        << QByteArray("code,name,price\n5,a,1\n6,b,1\n5,c,2\n") << QStringList{QStringLiteral("--skip-bad")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 3 行商品"),
                       QStringLiteral("新增 2 条, 更新 0 条, 跳过 0 条, 拒绝 1 条"), done,
                       QStringLiteral("拒绝 第 4 行, code: 5 与第 2 行重复")}
        << QStringList{QStringLiteral("5.00|a|1"), QStringLiteral("6.00|b|1")};
    QTest::newRow("a quote that is never closed refuses its row, to the end of the file")
        << QByteArray("code,name,price\n1,a,1\n2,\"b,2\n3,c,3\n") << QStringList() << 1
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral("未写入数据库; 按文件将会: 新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 1 条"),
                       QStringLiteral("有 1 行被拒绝, 没有导入任何商品 (用 --skip-bad 只导入其余的行)。"),
                       QStringLiteral("拒绝 第 3 行: 引号没有闭合, 从这一行到文件末尾都读不出来")}
        << QStringList();
    QTest::newRow("a row without the price column, blank lines and empty spreadsheet rows")
        << QByteArray("code,name,price\n\n9,a\n,,\n10,b,2\n") << QStringList{QStringLiteral("--skip-bad")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral("新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 1 条"), done,
                       QStringLiteral("拒绝 第 3 行, price: 这一行没有这一列")}
        << QStringList{QStringLiteral("10.00|b|2")};

    // The shop holds article 1 (旧, 9) in the rows below.
    const QByteArray existing("code,name,price\n1,新,2\n2,另,3\n");
    // The default neither overwrites nor skips. Even the new article 2 stays out until the user
    // picks one of the two options that the message names.
    QTest::newRow("an article already in the shop is a conflict that stops the import")
        << existing << QStringList() << 1
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral(
                           "未写入数据库; 按文件将会: 新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 0 条, 冲突 1 条"),
                       QStringLiteral("有 1 件商品的编号已在本店, 没有导入任何商品 (用 --update 更新它们, 或用 "
                                      "--skip-existing 保留原样)。"),
                       QStringLiteral("冲突 第 2 行, code: 1 已是本店的商品")}
        << QStringList{QStringLiteral("1.00|旧|9")};
    // Article 1 is changed in place and so still comes first in the catalogue.
    QTest::newRow("--update gives an article already in the shop the file's name and price")
        << existing << QStringList{QStringLiteral("--update")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral("新增 1 条, 更新 1 条, 跳过 0 条, 拒绝 0 条"), done}
        << QStringList{QStringLiteral("1.00|新|2"), QStringLiteral("2.00|另|3")};
    QTest::newRow("--skip-existing leaves an article already in the shop as it is")
        << existing << QStringList{QStringLiteral("--skip-existing")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral("新增 1 条, 更新 0 条, 跳过 1 条, 拒绝 0 条"), done}
        << QStringList{QStringLiteral("1.00|旧|9"), QStringLiteral("2.00|另|3")};
    // The counts are those of a real run with --update and the status is 0, but the shop keeps its
    // old article 1.
    QTest::newRow("--dry-run reports what would be done and writes nothing")
        << existing << QStringList{QStringLiteral("--dry-run"), QStringLiteral("--update")} << 0
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 2 行商品"),
                       QStringLiteral("未写入数据库; 按文件将会: 新增 1 条, 更新 1 条, 跳过 0 条, 拒绝 0 条"),
                       QStringLiteral("试运行: 可以导入, 数据库没有改动。")}
        << QStringList{QStringLiteral("1.00|旧|9")};
}

// Gives the detection only the beginning of a file, with and without a mark, and the encoding it
// should settle on.
void GoodsFileTest::encodingFromTheFirstBytes_data() {
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<TextEncoding>("encoding");
    const QByteArray utf8 = QStringLiteral("商品编号,商品名称,单价\r\n1,可乐,3\r\n").toUtf8();
    QTest::newRow("UTF-8 with a mark") << utf8Bom(QStringLiteral("1,a,2")) << TextEncoding::Utf8;
    // The mark FF FE followed by the character 1 as 31 00; the big-endian row below holds the same
    // text with each pair of bytes swapped.
    QTest::newRow("UTF-16 little-endian by its mark") << QByteArray::fromHex("fffe3100") << TextEncoding::Utf16LE;
    QTest::newRow("UTF-16 big-endian by its mark") << QByteArray::fromHex("feff0031") << TextEncoding::Utf16BE;
    QTest::newRow("Chinese in UTF-8 without a mark") << utf8 << TextEncoding::Utf8;
    // 商 takes three bytes, so four bytes end just after the first byte of 品. A character cut off
    // by the end of the sample must not count as invalid UTF-8, or a long file could be taken for
    // GBK depending on where the sample ends.
    QTest::newRow("the first bytes of UTF-8 ending inside a Chinese character are UTF-8")
        << utf8.first(4) << TextEncoding::Utf8;
    // GB18030 contains GBK, so one decoder reads both and the detection has a single answer for
    // them.
    QTest::newRow("GBK is read as GB18030") << gbk(QStringLiteral("1,可乐,3\r\n")) << TextEncoding::Gb18030;
    QTest::newRow("plain ASCII is UTF-8") << QByteArray("1,Cola,3\r\n") << TextEncoding::Utf8;
}

void GoodsFileTest::encodingFromTheFirstBytes() {
    QFETCH(QByteArray, start);
    QFETCH(TextEncoding, encoding);
    QCOMPARE(detectEncoding(start), encoding);
}

void GoodsFileTest::importsAFile() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, report);
    QFETCH(QStringList, rows);
    TestShop shop;
    // The rows that need an article already in the shop are recognised by the beginning of their
    // file. If that text is changed in the table, this line has to follow, or article 1 will be
    // missing and the conflicts will not occur.
    if (file.startsWith("code,name,price\n1,新"))
        shop.addArticle(1, QStringLiteral("旧"), 9);
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(path, file);
    const ToolRun run = runTool(QStringList{QStringLiteral("import"), path} + options, shop.folder());
    // Compared before the status, so that when an import goes wrong the failure output shows a
    // report line with the reason.
    QCOMPARE(run.out, report);
    QCOMPARE(run.status, status);
    // Refused rows and conflicts belong to the report on standard output. The error stream stays
    // empty even when the status is 1.
    QCOMPARE(run.err, QString());
    QCOMPARE(catalogue(shop), rows);
}

// The rows differ in how many notes of a kind there are: far over the limit of twenty, just over
// it, and exactly at it.
void GoodsFileTest::longListsAreCutWithTheWholeReportInAFile_data() {
    QTest::addColumn<int>("inTheShop"); // articles 1 to this number
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("summary");
    QTest::addColumn<QStringList>("notes"); // every note, in the file's order
    QTest::addColumn<QStringList>("shownNotes");

    auto conflict = [](int number) {
        return QStringLiteral("冲突 第 %1 行, code: %2 已是本店的商品").arg(number + 1).arg(number);
    };
    QByteArray reimport("code,name,price\n");
    QStringList conflicts;
    for (int number = 1; number <= 3000; ++number) {
        reimport += QByteArray::number(number) + ",面," + QByteArray::number(number) + "\n";
        conflicts << conflict(number);
    }
    // Of 3000 conflicts twenty are shown, which leaves 2980 for the closing line. The full list is
    // expected in the report file instead.
    QTest::newRow("a catalogue imported again: the summary, twenty conflicts and the number of the others")
        << 3000 << reimport << QStringList()
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 3000 行商品"),
                       QStringLiteral(
                           "未写入数据库; 按文件将会: 新增 0 条, 更新 0 条, 跳过 0 条, 拒绝 0 条, 冲突 3000 条"),
                       QStringLiteral("有 3000 件商品的编号已在本店, 没有导入任何商品 (用 --update 更新它们, 或用 "
                                      "--skip-existing 保留原样)。")}
        << conflicts << (conflicts.mid(0, 20) << QStringLiteral("… 另有 2980 行"));

    // Rows 2 to 22 conflict; 23 and 24 carry leading zeros; 25 has no price.
    QByteArray mixed("code,name,price\n");
    QStringList mixedNotes;
    for (int number = 1; number <= 21; ++number) {
        // Articles 1 to 21 are in the shop, so they give 21 conflicts, one more than is shown.
        // Their notes take the indexes 0 to 20 of mixedNotes.
        mixed += QByteArray::number(number) + ",面,1\n";
        mixedNotes << conflict(number);
    }
    mixed += "0100,a,1\n0101,b,1\n102,c,\n";
    // These notes get the indexes 21 and 22 for the warnings and 23 for the refused row, which the
    // expected output below picks out one by one.
    mixedNotes << QStringLiteral("警告 第 23 行, code: “0100” 按 100 保存")
               << QStringLiteral("警告 第 24 行, code: “0101” 按 101 保存")
               << QStringLiteral("拒绝 第 25 行, price: 单价为空");
    // The order on screen differs from the file's: the refused row comes first, then twenty
    // conflicts and the line for the one left over, then both warnings. The refusal and the
    // warnings are not cut, as the limit applies to each kind alone. The two new articles are 100
    // and 101; --skip-bad covers the refused row but does not lift the conflicts.
    QTest::newRow("each kind is cut at twenty on its own, refused rows first")
        << 21 << mixed << QStringList{QStringLiteral("--skip-bad")}
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 24 行商品"),
                       QStringLiteral(
                           "未写入数据库; 按文件将会: 新增 2 条, 更新 0 条, 跳过 0 条, 拒绝 1 条, 冲突 21 条"),
                       QStringLiteral("有 21 件商品的编号已在本店, 没有导入任何商品 (用 --update 更新它们, 或用 "
                                      "--skip-existing 保留原样)。")}
        << mixedNotes
        << (QStringList{mixedNotes.at(23)} + mixedNotes.mid(0, 20) +
            QStringList{QStringLiteral("… 另有 1 行"), mixedNotes.at(21), mixedNotes.at(22)});

    QByteArray twenty("code,name,price\n");
    QStringList refused;
    // The article number equals the line it stands on, from 2 to 21, which makes exactly twenty
    // refused rows.
    for (int line = 2; line <= 21; ++line) {
        twenty += QByteArray::number(line) + ",面,x\n";
        refused << QStringLiteral("拒绝 第 %1 行, price: “x” 不是价格").arg(line);
    }
    // One good row, so that the import has something to store: 21 articles in the file, 20 refused
    // and 1 added.
    twenty += "99,面,1\n";
    // The same list is expected in full and on screen, which tells the test that nothing is cut.
    QTest::newRow("twenty of a kind are all shown and no report file is written")
        << 0 << twenty << QStringList{QStringLiteral("--skip-bad")}
        << QStringList{QStringLiteral("编码 UTF-8, 分隔符 逗号, 有表头, 共 21 行商品"),
                       QStringLiteral("新增 1 条, 更新 0 条, 跳过 0 条, 拒绝 20 条"), QStringLiteral("导入完成。")}
        << refused << refused;
}

void GoodsFileTest::longListsAreCutWithTheWholeReportInAFile() {
    QFETCH(int, inTheShop);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(QStringList, summary);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, shownNotes);
    TestShop shop;
    // Inserts the articles 1 to inTheShop in a single statement. The recursion starts by giving 1
    // whatever the limit is, so the second condition is needed to insert nothing when inTheShop is
    // 0.
    shop.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                             "INSERT INTO 商品 (商品编号, 商品名, 单价) SELECT i, '旧', 1 FROM n WHERE i <= ?"),
              {inTheShop, inTheShop});
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    // The report is expected beside the imported file, under its full name with this ending added.
    const QString reportPath = path + QStringLiteral(".导入报告.txt");
    writeFile(path, file);

    const ToolRun run = runTool(QStringList{QStringLiteral("import"), path} + options, shop.folder());

    // Whether the output was shortened follows from the row's two lists, so the table needs no
    // column of its own for it.
    const bool cut = shownNotes != notes;
    QCOMPARE(run.out,
             summary + shownNotes + (cut ? QStringList{QStringLiteral("完整报告: ") + reportPath} : QStringList()));
    QCOMPARE(run.err, QString());
    // Checked in both directions: a shortened list must leave a report file, and a complete one
    // must not.
    QCOMPARE(QFileInfo::exists(reportPath), cut);
    // The file holds the summary and then every note in the order of the imported file, without
    // the cut and without the regrouping by kind that the screen has.
    if (cut)
        QCOMPARE(QString::fromUtf8(fileBytes(reportPath)), (summary + notes).join(u'\n') + u'\n');
}

// These faults leave no rows to judge one by one, so a single error is expected in place of a
// report.
void GoodsFileTest::refusesAFileAsAWhole_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    // An empty byte array but not a null one, so the file is written with no content. The row for
    // a missing file passes a null array instead.
    QTest::newRow("an empty file") << QByteArray("") << QStringList() << QStringLiteral("错误: 文件中没有商品");
    QTest::newRow("a header without rows")
        << QByteArray("code,name,price\r\n") << QStringList() << QStringLiteral("错误: 文件中没有商品");
    // The length is given because the data holds zero bytes, at which a QByteArray made from a
    // plain string would end.
    QTest::newRow("a binary file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 21) << QStringList()
                                   << QStringLiteral("错误: 这不是文本文件 (含有零字节)");
    // The message goes on with the path, which differs from run to run, so the test compares only
    // the beginning of the error.
    QTest::newRow("a missing file") << QByteArray() << QStringList() << QStringLiteral("错误: 文件不存在: ");
    QTest::newRow("GBK text read as UTF-8 because --encoding says so")
        << gbk(QStringLiteral("1,可乐,3\n")) << QStringList{QStringLiteral("--encoding"), QStringLiteral("utf-8")}
        << QStringLiteral("错误: 第 1 行附近的内容不是有效的 UTF-8 文本, 请用 --encoding 指定文件的编码。");
    // The byte FF can start a character in neither encoding. Since the text is not UTF-8,
    // detection falls back to GB18030, and that is the encoding the message names.
    QTest::newRow("bytes that are neither UTF-8 nor GB18030")
        << QByteArray("1,a\xff\x80,2\n") << QStringList()
        << QStringLiteral("错误: 第 1 行附近的内容不是有效的 GB18030/GBK 文本, 请用 --encoding 指定文件的编码。");
    QTest::newRow("a header that names no price")
        << QByteArray("code,name,stock\n1,a,3\n") << QStringList()
        << QStringLiteral("错误: 表头中找不到单价列 (表头: code, name, stock)。");
    // Both “price” and “售价” are accepted names for the price column. Choosing one of them silently
    // could import the wrong prices, so the file is refused and both are named.
    QTest::newRow("a header that names the price twice")
        << QByteArray("code,name,price,售价\n1,a,3,4\n") << QStringList()
        << QStringLiteral("错误: 表头中有两列都是单价: “price” 和 “售价”。");
}

void GoodsFileTest::refusesAFileAsAWhole() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    TestShop shop;
    shop.addArticle(1, QStringLiteral("旧"), 9);
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    // A null file means that none is created, so the tool is given a path where nothing exists.
    if (!file.isNull())
        writeFile(path, file);
    // Taken after the setup has stored its article, so a difference can only come from the tool.
    const QByteArray before = hashOf(shop.databasePath());
    const ToolRun run = runTool(QStringList{QStringLiteral("import"), path} + options, shop.folder());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith(error), qPrintable(run.err));
    // No report at all, not even the line on encoding and separator: for a file refused as a whole
    // the only output is the error.
    QCOMPARE(run.out, QStringList());
    QCOMPARE(hashOf(shop.databasePath()), before);
}

// Covers the ways an import can end without storing anything, by choice or by failure.
void GoodsFileTest::leavesTheDatabaseByteForByte_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    // A shop database from before the sales journal, which a store opened for writing adds.
    QTest::addColumn<bool>("withoutSalesJournal");

    // Article 4 sits in the last row on purpose, because the test's trigger refuses it after 2 and
    // 3 have been inserted.
    const QByteArray good("code,name,price\n2,b,1\n3,c,1\n4,d,1\n");
    const QByteArray refused("code,name,price\n2,b,1\n3,c,x\n");
    QTest::newRow("a refused row stops the import") << refused << QStringList() << 1 << false;
    QTest::newRow("a conflict stops the import")
        << QByteArray("code,name,price\n2,b,1\n1,a,1\n") << QStringList() << 1 << false;
    QTest::newRow("a dry run of a good file") << good << QStringList{QStringLiteral("--dry-run")} << 0 << false;
    QTest::newRow("a dry run that would update")
        << QByteArray("code,name,price\n1,a,5\n")
        << QStringList{QStringLiteral("--dry-run"), QStringLiteral("--update")} << 0 << false;
    // A trigger of the test's own refuses the third row once the first two are written: the
    // transaction must take them back.
    QTest::newRow("a database error in the middle of the writing") << good << QStringList() << 1 << false;
    // Had the tool opened the store for writing before judging the file, the missing tables would
    // have been added and the hash would differ.
    QTest::newRow("a refused row on a database from before the sales journal") << refused << QStringList() << 1 << true;
    QTest::newRow("a dry run on a database from before the sales journal")
        << good << QStringList{QStringLiteral("--dry-run")} << 0 << true;
}

void GoodsFileTest::leavesTheDatabaseByteForByte() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(bool, withoutSalesJournal);
    TestShop shop;
    shop.addArticle(1, QStringLiteral("旧"), 9);
    if (withoutSalesJournal) {
        shop.exec(QStringLiteral("DROP TABLE 销售明细"));
        shop.exec(QStringLiteral("DROP TABLE 销售单"));
    }
    // The trigger is present for all rows of the table but acts only on a real insert of article
    // 4. The real import of the good file therefore fails with status 1, while dry runs of the
    // same file end with 0.
    shop.exec(QStringLiteral("CREATE TRIGGER refuse_four BEFORE INSERT ON 商品 WHEN NEW.商品编号 = 4 "
                             "BEGIN SELECT RAISE(ABORT, 'no room for article 4'); END"));
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(path, file);
    // Taken after the tables are dropped and the trigger is created, as both change the file.
    const QByteArray before = hashOf(shop.databasePath());
    // The list of files is compared as well, so a journal, a report or a Config.ini left behind in
    // the folder also fails the test.
    const QStringList files = QDir(shop.folder()).entryList(QDir::Files);
    const ToolRun run = runTool(QStringList{QStringLiteral("import"), path} + options, shop.folder());
    QCOMPARE(run.status, status);
    QCOMPARE(hashOf(shop.databasePath()), before);
    QCOMPARE(QDir(shop.folder()).entryList(QDir::Files), files);
    QCOMPARE(catalogue(shop), QStringList{QStringLiteral("1.00|旧|9")});
    // The status alone would not show why the import stopped. For this row the trigger's own
    // message has to reach the user.
    if (QTest::currentDataTag() == QByteArrayView("a database error in the middle of the writing"))
        QVERIFY2(run.err.contains(QStringLiteral("no room for article 4")), qPrintable(run.err));
}

void GoodsFileTest::findsTheDatabaseThroughConfigIniWithoutWritingIt() {
    TestShop shop;
    const QString csv = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(csv, QByteArray("1,a,1\n"));
    const QString other = shop.folder() + QStringLiteral("/分店.mdb");
    Store::createEmpty(other);
    // A null ini stands for a folder without Config.ini; database is the file the import is
    // expected to land in.
    struct Case {
        QByteArray ini;
        QString database;
    };
    // A filled path leads to the branch database, while an empty key and a missing file both lead
    // to the default one.
    const Case cases[] = {
        {gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + other + QStringLiteral("\r\n")), other},
        // ReadIni would write the default into the empty key; the tool leaves the file alone.
        {gbk(QStringLiteral("[系统设置]\r\n数据库路径=\r\n商店名称=小店\r\n")), shop.databasePath()},
        {QByteArray(), shop.databasePath()},
    };
    for (const Case& c : cases) {
        QFile::remove(shop.iniPath());
        if (!c.ini.isNull())
            writeFile(shop.iniPath(), c.ini);
        // Gives each case a new, empty database. Two cases share the default path, and article 1
        // from the earlier one would be a conflict in the later. The old file is removed first
        // because QFile::rename does not overwrite.
        Store::createEmpty(c.database + QStringLiteral(".new"));
        QFile::remove(c.database);
        QVERIFY(QFile::rename(c.database + QStringLiteral(".new"), c.database));
        const ToolRun run = runTool({QStringLiteral("import"), csv}, shop.folder());
        QCOMPARE(run.status, 0);
        // Opens the file by its path again: the shop's side connection was opened on the file that
        // has since been replaced.
        Store store;
        store.open(c.database);
        QCOMPARE(store.articleCount(), 1);
        // The tool must neither create a missing Config.ini nor change a single byte of an
        // existing one.
        QCOMPARE(QFile::exists(shop.iniPath()), !c.ini.isNull());
        if (!c.ini.isNull())
            QCOMPARE(fileBytes(shop.iniPath()), c.ini);
    }
    // The branch database still holds article 1 from the first case, so importing the same file
    // needs --update and counts as one article updated.
    const ToolRun run = runTool(
        {QStringLiteral("import"), csv, QStringLiteral("--db"), other, QStringLiteral("--update")}, shop.folder());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("新增 0 条, 更新 1 条, 跳过 0 条, 拒绝 0 条")));
}

// The real program, copied into a program folder of its own: the working directory and the
// folder it was built in play no part.
void GoodsFileTest::theProgramReadsConfigIniOfItsOwnFolder() {
    // ctest is expected to set the variable to the folder with the built program. Without it there
    // is nothing to copy, and the test is skipped, not failed.
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
    TestShop shop;
    // Copying the program into the shop's folder makes that its own folder, with Config.ini beside
    // it.
    const QString program = shop.folder() + QStringLiteral("/corvane-goods");
    QVERIFY(QFile::copy(qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-goods"), program));
    const QString other = shop.folder() + QStringLiteral("/分店.mdb");
    Store::createEmpty(other);
    const QByteArray ini = gbk(QStringLiteral("[系统设置]\r\n数据库路径=") + other + QStringLiteral("\r\n"));
    writeFile(shop.iniPath(), ini);
    const QString csv = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(csv, QByteArray("1,a,1\n"));
    QProcess tool;
    // Points the working directory elsewhere, so a Config.ini searched for there and not beside
    // the program would not be found.
    tool.setWorkingDirectory(QDir::tempPath());
    tool.start(program, {QStringLiteral("import"), csv});
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), 0);
    Store store;
    store.open(other);
    QCOMPARE(store.articleCount(), 1);
    // The default database lies in the same folder and must stay empty. Together with the count
    // above, this shows that the path from Config.ini was used.
    QCOMPARE(catalogue(shop), QStringList());
    QCOMPARE(fileBytes(shop.iniPath()), ini);
}

// The start column holds the first bytes expected in the file: the header line, preceded by a mark
// for UTF-8 only.
void GoodsFileTest::exportsAndImportsTheSameCatalogue_data() {
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("UTF-8 with a byte-order mark")
        << QStringLiteral("utf-8") << utf8Bom(QStringLiteral("商品编号,商品名,单价\r\n"));
    QTest::newRow("GB18030") << QStringLiteral("gb18030") << gbk(QStringLiteral("商品编号,商品名,单价\r\n"));
}

void GoodsFileTest::exportsAndImportsTheSameCatalogue() {
    QFETCH(QString, encoding);
    QFETCH(QByteArray, start);
    TestShop shop;
    // The articles are chosen for what a text file can spoil: a long barcode, separators and
    // quotes in a name, a fractional number, a line break, blanks at both ends, and an empty name
    // with the number 0.
    shop.addArticle(6901234567892, QStringLiteral("可乐"), 3.5);
    shop.addArticle(12, QStringLiteral("逗号, 和 \"引号\""), 1234.5);
    shop.addArticle(12.5, QStringLiteral("两\n行"), 0);
    shop.addArticle(7, QStringLiteral(" 前后空格 "), 0.1);
    shop.addArticle(0, QString(), 2);
    const QString path = shop.folder() + QStringLiteral("/导出.csv");
    const ToolRun exported =
        runTool({QStringLiteral("export"), path, QStringLiteral("--encoding"), encoding}, shop.folder());
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out.size(), 1);
    QVERIFY2(exported.out.first().startsWith(QStringLiteral("导出 5 件商品到 ")), qPrintable(exported.out.first()));
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith(start));
    // Decodes with the encoding that was asked for. The header line, along with any mark in front
    // of it, is cut off below because the starting bytes have been compared already.
    const QString text = QStringDecoder(encoding == u"utf-8" ? "UTF-8" : "GB18030")(bytes);
    // Prices have two decimals and no grouping, so 1234.5 is written as 1234.50. Names with a
    // comma, a quote, a line break or outer blanks are quoted. The break inside a name stays a
    // bare line feed, while the lines themselves end in CR LF.
    QCOMPARE(
        text.mid(text.indexOf(u'\n') + 1),
        QStringLiteral("6901234567892,可乐,3.50\r\n12,\"逗号, 和 \"\"引号\"\"\",1234.50\r\n12.5,\"两\n行\",0.00\r\n"
                       "7,\" 前后空格 \",0.10\r\n0,,2.00\r\n"));

    TestShop empty;
    // No --encoding here: the import has to recognise by itself what the export wrote. The
    // catalogues are compared in table order, so the order of the articles has to survive too.
    const ToolRun imported = runTool({QStringLiteral("import"), path}, empty.folder());
    QCOMPARE(imported.status, 0);
    QCOMPARE(catalogue(empty), catalogue(shop));
}

// The files named here do not exist, and need not: the command line has to be refused before any
// file is looked for.
void GoodsFileTest::refusesAWrongCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("import without a file") << QStringList{QStringLiteral("import")};
    QTest::newRow("an unknown command") << QStringList{QStringLiteral("delete"), QStringLiteral("a.csv")};
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("import"), QStringLiteral("a.csv"),
                                                      QStringLiteral("--force")};
    QTest::newRow("both --update and --skip-existing")
        << QStringList{QStringLiteral("import"), QStringLiteral("a.csv"), QStringLiteral("--update"),
                       QStringLiteral("--skip-existing")};
    // --dry-run is a valid option, but only for an import.
    QTest::newRow("--dry-run for an export")
        << QStringList{QStringLiteral("export"), QStringLiteral("a.csv"), QStringLiteral("--dry-run")};
    QTest::newRow("an unknown encoding") << QStringList{QStringLiteral("import"), QStringLiteral("a.csv"),
                                                        QStringLiteral("--encoding"), QStringLiteral("latin-1")};
    QTest::newRow("--db without a path") << QStringList{QStringLiteral("import"), QStringLiteral("a.csv"),
                                                        QStringLiteral("--db")};
}

void GoodsFileTest::refusesAWrongCommandLine() {
    QFETCH(QStringList, arguments);
    TestShop shop;
    const QByteArray before = hashOf(shop.databasePath());
    const ToolRun run = runTool(arguments, shop.folder());
    // Status 2 is for a wrong command line; a file or row that is refused gives 1.
    QCOMPARE(run.status, 2);
    // Only the program name at the front and the pointer to --help at the end are fixed. The part
    // between them depends on the mistake.
    QVERIFY2(run.err.startsWith(QStringLiteral("corvane-goods: ")) &&
                 run.err.endsWith(QStringLiteral("。用 corvane-goods --help 查看用法。\n")),
             qPrintable(run.err));
    QCOMPARE(hashOf(shop.databasePath()), before);
    // A mistyped command must not leave a Config.ini behind either.
    QVERIFY(!QFile::exists(shop.iniPath()));

    // Asking for help is no error: it goes to standard output with status 0.
    const ToolRun help = runTool({QStringLiteral("--help")}, shop.folder());
    QCOMPARE(help.status, 0);
    QCOMPARE(help.out.first(), QStringLiteral("用法:"));
}

// The real tool while a real till settles sale after sale on the same database, and a
// second connection holds it open: the import goes through, the till carries on, the file
// stays sound and the open connection sees the new articles.
void GoodsFileTest::importsWhileATillSettlesOnTheDatabase() {
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
    TestShop shop;
    shop.addArticle(1, QStringLiteral("糖"), 1);
    QByteArray csv("商品编号,商品名,单价\r\n");
    // 3000 articles, 1000 to 3999, priced at a hundredth of their number, for example 12.34 for
    // 1234. The first arg fills both places marked %1. The many rows keep the import writing for a
    // while beside the till.
    for (int number = 1000; number < 4000; ++number)
        csv += QStringLiteral("%1,商品%1,%2\r\n").arg(number).arg(number / 100.0).toUtf8();
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(path, csv);

    QProcess till;
    // A helper program expected beside the test's own executable. It prints a line "settled" for
    // each sale.
    till.start(QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop"), {shop.folder()});
    QVERIFY2(till.waitForStarted(), qPrintable(till.errorString()));
    QByteArray settled;
    // Collects the till's output and waits up to 30 seconds for the given number of sales. It also
    // returns true when the till has ended, so that a crash does not use up the whole wait;
    // callers have to check that the till is still running.
    auto settledAtLeast = [&](qsizetype count) {
        return QTest::qWaitFor(
            [&] {
                settled += till.readAllStandardOutput();
                return settled.count("settled\n") >= count || till.state() == QProcess::NotRunning;
            },
            30000);
    };
    // Waits for three sales so that the till is known to be at work on the database before the
    // import starts.
    QVERIFY(settledAtLeast(3));
    // Opened before the import and read only after it, to show that a connection held open for a
    // long time sees the new articles.
    Store open;
    open.open(shop.databasePath());

    QProcess tool;
    tool.start(qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-goods"),
               {QStringLiteral("import"), path, QStringLiteral("--db"), shop.databasePath()});
    QVERIFY(tool.waitForFinished(60000));
    const QString report = QString::fromUtf8(tool.readAllStandardOutput());
    // The status is checked inside QVERIFY2 so that a failure prints the tool's report and its
    // errors.
    QVERIFY2(tool.exitCode() == 0, qPrintable(report + QString::fromUtf8(tool.readAllStandardError())));
    QVERIFY(report.contains(QStringLiteral("新增 3000 条, 更新 0 条, 跳过 0 条, 拒绝 0 条")));

    const qsizetype before = settled.count("settled\n");
    QVERIFY(settledAtLeast(before + 3));
    // Needed because the wait above also succeeds when the till has stopped.
    QCOMPARE(till.state(), QProcess::Running);
    // The till is ended from outside, possibly in the middle of a sale. SQLite's own check then
    // has to find the file intact.
    till.kill();
    QVERIFY(till.waitForFinished(10000));
    QCOMPARE(shop.exec(QStringLiteral("PRAGMA integrity_check")).first().first().toString(), QStringLiteral("ok"));
    // The 3000 imported articles and article 1 from the setup.
    QCOMPARE(open.articleCount(), 3001);
    QCOMPARE(open.findArticle(3999)->name, QStringLiteral("商品3999"));
}

// Another program holds the write lock for longer than a till would wait for it: the tool's
// import waits it out and then writes, where a till's write would have given up.
void GoodsFileTest::waitsForTheWriteLockLongerThanATillWaits() {
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
    TestShop shop;
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(path, QByteArray("code,name,price\n1,a,1\n2,b,2\n"));
    // IMMEDIATE takes the write lock at once and not at the first write. The lock belongs to the
    // shop's side connection and is held until the COMMIT below.
    shop.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Runs on the same connection and so inside the open transaction: the article becomes visible
    // to others only with the COMMIT.
    shop.addArticle(9, QStringLiteral("别的程序加的"), 9);

    QProcess tool;
    tool.start(qEnvironmentVariable("CORVANE_BUILD_DIR") + QStringLiteral("/corvane-goods"),
               {QStringLiteral("import"), path, QStringLiteral("--db"), shop.databasePath()});
    QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));
    const int tillWaits = ServerWaits::till().statementMs;
    // Here the wait is meant to time out. The tool must still be running two seconds after a till
    // would have given up; if it has ended, its output is printed.
    QVERIFY2(!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, tillWaits + 2000),
             qPrintable(QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())));
    // Frees the lock, after which the waiting tool can start to write.
    shop.exec(QStringLiteral("COMMIT"));

    QVERIFY(tool.waitForFinished(60000));
    const QString report = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(tool.exitCode() == 0, qPrintable(report + QString::fromUtf8(tool.readAllStandardError())));
    QVERIFY2(report.contains(QStringLiteral("新增 2 条")), qPrintable(report));
    // Article 9 comes first because it was inserted before the tool could write anything.
    QCOMPARE(catalogue(shop), QStringList({QStringLiteral("9.00|别的程序加的|9"), QStringLiteral("1.00|a|1"),
                                           QStringLiteral("2.00|b|2")}));
}

// The enum values travel as int columns and are turned back into their type in the test.
void GoodsFileTest::looksUpAgainWhenTheTillAddsAnArticleMeanwhile_data() {
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("by default the new article is a conflict and nothing is imported")
        << int(ExistingArticles::Conflict) << int(ImportReport::Outcome::StoppedByConflicts)
        << QStringList{QStringLiteral("2.00|收银台加的|9")};
    // Article 2 was stored first by the till and is then updated in place, so it stands before
    // article 1, which the import adds.
    QTest::newRow("with --update the file's row replaces it")
        << int(ExistingArticles::Update) << int(ImportReport::Outcome::Imported)
        << QStringList{QStringLiteral("2.00|b|2"), QStringLiteral("1.00|a|1")};
    QTest::newRow("with --skip-existing it stays as the till made it")
        << int(ExistingArticles::Skip) << int(ImportReport::Outcome::Imported)
        << QStringList{QStringLiteral("2.00|收银台加的|9"), QStringLiteral("1.00|a|1")};
}

// The add window of a running till stores article 2 after the import has looked the numbers
// up and before it writes: the write transaction finds it and acts on it as on any other.
void GoodsFileTest::looksUpAgainWhenTheTillAddsAnArticleMeanwhile() {
    QFETCH(int, existing);
    QFETCH(int, outcome);
    QFETCH(QStringList, rows);
    TestShop shop;
    const QString path = shop.folder() + QStringLiteral("/商品.csv");
    writeFile(path, QByteArray("code,name,price\n1,a,1\n2,b,2\n"));
    ImportOptions options;
    options.existing = ExistingArticles(existing);
    // Calls the import directly and not through the command line, because the test needs the
    // progress callback to act at one exact moment.
    const ImportReport report =
        importGoods(shop.databasePath(), path, options, [&](const QString& phase, qint64, qint64, qint64) {
            // The report of this phase is the cue to insert article 2 through the shop's own
            // connection, as another program would.
            if (phase == u"查找")
                shop.addArticle(2, QStringLiteral("收银台加的"), 9);
        });
    QCOMPARE(int(report.outcome), outcome);
    QCOMPARE(catalogue(shop), rows);
    // Article 2 must be counted once, under the choice that was made, and not under the other two.
    QCOMPARE(report.conflicts, existing == int(ExistingArticles::Conflict) ? 1 : 0);
    QCOMPARE(report.updated, existing == int(ExistingArticles::Update) ? 1 : 0);
    QCOMPARE(report.skipped, existing == int(ExistingArticles::Skip) ? 1 : 0);
}

// Creates a QCoreApplication without a user interface, so the tests run without a display. The
// object is still needed for QProcess and applicationDirPath.
QTEST_GUILESS_MAIN(GoodsFileTest)
#include "tst_goodsfile.moc"
