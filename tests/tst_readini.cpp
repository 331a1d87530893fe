/*
 * Checks how Config.ini is read, using real files in a temporary folder: which value comes back
 * and which bytes are left on disk afterwards. init() runs before each test and each data row, so
 * no row sees a file left by another. A function ending in _data fills the table for the slot of
 * the same name, which prepares the file, makes the call and compares the bytes. Besides ReadIni,
 * the tests cover reading without writing, the configuration keys, the command that opens the
 * settings file, and the tools' choice of database.
 */
#include "core/failure.h"
#include "platform/failurerule.h"
#include "platform/qtplatform.h"
#include "settings/configkeys.h"
#include "settings/profile.h"
#include "settings/readini.h"
#include "settings/settingscommand.h"
#include "settings/tooldatabase.h"
#include "support/smallfilesystem.h"
#include "support/testshop.h"
#include "support/textfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// In GBK 店 takes two bytes, in UTF-8 three. 71 of them make 142 GBK bytes and 72 make 144, which
// puts the two counts on either side of the 143-byte limit tested below.
QString chinese(int count) {
    return QString(count, QChar(u'店'));
}

// The same key stands in a second section with the value 别处, so a lookup that runs past the end of
// its section shows up as a wrong result. The comment line and the blank line between the sections
// must survive a write unchanged.
QString shopText(const QString& value) {
    return u"; 收银机\r\n[系统设置]\r\n数据库路径=D:\\店\\数据库.mdb\r\n商店名称="_qs + value +
           u"\r\n\r\n[其他]\r\n商店名称=别处\r\n"_qs;
}

QByteArray shopFile(const QString& value) {
    return gbk(shopText(value));
}

// With no mark given, only the bytes themselves tell this file from a GBK one, so the reader has
// to recognise UTF-8 by its content.
QByteArray utf8File(const QString& value, const QByteArray& mark = {}) {
    return mark + shopText(value).toUtf8();
}

// The two leading bytes are the little-endian UTF-16 byte-order mark. The expected contents are
// built here as well, so a write that drops or doubles the mark fails the comparison.
QByteArray utf16File(const QString& value) {
    return "\xff\xfe" + encoded(shopText(value), QStringConverter::Utf16LE);
}

} // namespace

class TestReadIni : public QObject {
    Q_OBJECT

private slots:
    void init();
    void iniFileIsInTheGivenFolder();
    void readIni_data();
    void readIni();
    void unreadableOrUnwritableFileGivesTheDefault_data();
    void unreadableOrUnwritableFileGivesTheDefault();
    void emptyKeyAlreadyHoldingItsDefaultIsNotRewritten();
    void writeOnAFullDiskKeepsTheOldFile_data();
    void writeOnAFullDiskKeepsTheOldFile();
    void readingWithoutWritingLeavesTheFileAlone();
    void configKeysStandInTheirSectionWithTheirDefaults_data();
    void configKeysStandInTheirSectionWithTheirDefaults();
    void settingsCommandStartsTheEditorOnConfigIni_data();
    void settingsCommandStartsTheEditorOnConfigIni();
    void settingsCommandFailureIsReported_data();
    void settingsCommandFailureIsReported();
    void toolsTakeTheirDatabaseFromDbOrConfigIni_data();
    void toolsTakeTheirDatabaseFromDbOrConfigIni();

private:
    // This path stays in m_dir even when a test points m_folder somewhere else; such a test must
    // use IniFile(m_folder) for the file ReadIni was asked about.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Config.ini")); }
    // Owns the folder on disk: destroying the object removes the folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder handed to the code under test. It starts as m_dir's path, and a test may change
    // it without touching the folder that m_dir owns.
    QString m_folder;
};

// Assigning the new pointer deletes the previous row's folder. m_folder is set again each time
// because a row may have pointed it elsewhere.
void TestReadIni::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path();
}

// The second folder need not exist: the path has to follow from the given text alone, Chinese
// characters included.
void TestReadIni::iniFileIsInTheGivenFolder() {
    QCOMPARE(IniFile(m_dir->path()), m_dir->path() + QStringLiteral("/Config.ini"));
    QCOMPARE(IniFile(QStringLiteral("/elsewhere/收银")), QStringLiteral("/elsewhere/收银/Config.ini"));
}

// The rows fix when a read also writes. A key that is present but empty receives the default as it
// stands. A missing key is added only if the default is empty or all blanks; otherwise the default
// comes back without its trailing blanks and the file is left alone. A value from the file is cut
// to 143 bytes, a default never is in these rows.
void TestReadIni::readIni_data() {
    QTest::addColumn<bool>("fileBefore");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("expected");
    // Empty when no file is to exist afterwards.
    QTest::addColumn<QByteArray>("after");

    const QString shopName = QStringLiteral("商店名称");
    const QString note = QStringLiteral("附言");
    const QByteArray unchanged = shopFile(u"小店"_qs);

    QTest::newRow("a key with a value gives the value and leaves the file alone")
        << true << unchanged << shopName << u"默认"_qs << u"小店"_qs << unchanged;
    QTest::newRow("a present but empty key gives the default with its blanks and receives it")
        << true << shopFile({}) << shopName << u"默认  "_qs << u"默认  "_qs << shopFile(u"默认  "_qs);
    QTest::newRow("a present but empty key with an empty default stays empty")
        << true << shopFile({}) << shopName << QString() << QString() << shopFile({});
    // Leading blanks stay and trailing ones go: "  谢谢  " gives "  谢谢". The row above, with the key
    // present but empty, keeps them all.
    QTest::newRow("a missing key with a non-blank default gives it without trailing blanks, file unchanged")
        << true << unchanged << note << u"  谢谢  "_qs << u"  谢谢"_qs << unchanged;
    QTest::newRow("no file and a non-blank default creates nothing")
        << false << QByteArray() << shopName << u"D:\\店\\数据库.mdb"_qs << u"D:\\店\\数据库.mdb"_qs << QByteArray();
    // 系统设置 and 商店名称 in GBK, written out.
    QTest::newRow("no file and an empty default creates the file with the section and the empty key")
        << false << QByteArray() << shopName << QString() << QString()
        << QByteArray::fromHex("5b cfb5cdb3c9e8d6c3 5d 0d0a c9ccb5eac3fbb3c6 3d 0d0a");
    // The new line goes behind 商店名称=小店 and before the blank line, so the gap between the sections
    // stays where it was.
    QTest::newRow("a missing key with an all-blank default is added after its section's last line")
        << true << unchanged << note << u"   "_qs << u"   "_qs
        << gbk(u"; 收银机\r\n[系统设置]\r\n数据库路径=D:\\店\\数据库.mdb\r\n商店名称=小店\r\n附言=   \r\n\r\n"
               u"[其他]\r\n商店名称=别处\r\n"_qs);
    QTest::newRow("a file without the section gets it appended")
        << true << QByteArray("[other]\r\nk=v\r\n") << shopName << QString() << QString()
        << (QByteArray("[other]\r\nk=v\r\n") + gbk(u"[系统设置]\r\n商店名称=\r\n"_qs));
    QTest::newRow("a value of 143 ASCII bytes comes back whole")
        << true << shopFile(QString(143, u'a')) << shopName << QString() << QString(143, u'a')
        << shopFile(QString(143, u'a'));
    // Only the returned value is cut. The file keeps all 144 bytes, so reading a long value must
    // not shorten it on disk.
    QTest::newRow("a value of 144 ASCII bytes comes back as its first 143")
        << true << shopFile(QString(144, u'a')) << shopName << QString() << QString(143, u'a')
        << shopFile(QString(144, u'a'));
    QTest::newRow("a value of 71 Chinese characters comes back whole")
        << true << shopFile(chinese(71)) << shopName << QString() << chinese(71) << shopFile(chinese(71));
    // 72 characters are 144 bytes in GBK. A cut at 143 leaves 71 whole characters, 142 bytes, and
    // one lone lead byte, which must not come back as a broken character.
    QTest::newRow("a value of 72 Chinese characters comes back as 71, the cut half dropped")
        << true << shopFile(chinese(72)) << shopName << QString() << chinese(71) << shopFile(chinese(72));
    QTest::newRow("a letter and 71 Chinese characters fit 143 bytes exactly")
        << true << shopFile(u"a"_qs + chinese(71)) << shopName << QString() << (u"a"_qs + chinese(71))
        << shopFile(u"a"_qs + chinese(71));
    // 100 characters are 200 GBK bytes, well over the 143 that a value from the file may have.
    QTest::newRow("a long default for a missing key comes back whole, not cut to the buffer")
        << true << unchanged << note << chinese(100) << chinese(100) << unchanged;
    QTest::newRow("a long default for an empty key comes back whole and is written whole")
        << true << shopFile({}) << shopName << chinese(100) << chinese(100) << shopFile(chinese(100));
    // The caller's text and the file differ from here on: this call returns 店한, while the file now
    // holds 店?.
    QTest::newRow("a character outside GBK is written as a question mark but returned as passed")
        << true << shopFile({}) << shopName << u"店한"_qs << u"店한"_qs << shopFile(u"店?"_qs);
    QTest::newRow("LF line endings are kept when a key is added")
        << true << gbk(u"[系统设置]\n商店名称=小店\n"_qs) << note << QString() << QString()
        << gbk(u"[系统设置]\n商店名称=小店\n附言=\n"_qs);
    // The first two bytes are not valid GBK. Decoding the whole file and encoding it again would
    // alter them, so a write has to carry the other lines over as raw bytes.
    QTest::newRow("invalid GBK bytes elsewhere neither stop reading nor get lost")
        << true << (QByteArray("\xff\x80\r\n") + shopFile({})) << shopName << u"默认"_qs << u"默认"_qs
        << (QByteArray("\xff\x80\r\n") + shopFile(u"默认"_qs));
    const QByteArray utf8Mark("\xef\xbb\xbf");
    QTest::newRow("a UTF-8 file with a byte-order mark gives its value")
        << true << utf8File(u"小店"_qs, utf8Mark) << shopName << QString() << u"小店"_qs
        << utf8File(u"小店"_qs, utf8Mark);
    QTest::newRow("a UTF-8 file with a byte-order mark receives a default in UTF-8 and keeps the mark")
        << true << utf8File({}, utf8Mark) << shopName << u"默认"_qs << u"默认"_qs << utf8File(u"默认"_qs, utf8Mark);
    QTest::newRow("a UTF-8 file without a byte-order mark gives its value")
        << true << utf8File(u"小店"_qs) << shopName << QString() << u"小店"_qs << utf8File(u"小店"_qs);
    QTest::newRow("a UTF-8 file without a byte-order mark receives a default in UTF-8")
        << true << utf8File({}) << shopName << u"默认"_qs << u"默认"_qs << utf8File(u"默认"_qs);
    QTest::newRow("a UTF-16 file gives its value")
        << true << utf16File(u"小店"_qs) << shopName << QString() << u"小店"_qs << utf16File(u"小店"_qs);
    QTest::newRow("a UTF-16 file receives a default in UTF-16 and keeps the mark")
        << true << utf16File({}) << shopName << u"默认"_qs << u"默认"_qs << utf16File(u"默认"_qs);
    // In UTF-8 this value has 216 bytes, and a limit counted in those would leave 47 characters.
    // Getting 71 shows that the limit counts GBK bytes whatever the file's encoding.
    QTest::newRow("a value of 72 Chinese characters in UTF-8 comes back as 71, as from GBK")
        << true << utf8File(chinese(72)) << shopName << QString() << chinese(71) << utf8File(chinese(72));
}

void TestReadIni::readIni() {
    QFETCH(bool, fileBefore);
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);
    QFETCH(QByteArray, after);
    if (fileBefore)
        writeFile(iniPath(), before);

    QCOMPARE(ReadIni(m_folder, QStringLiteral("系统设置"), key, defaultText), expected);

    // An empty after stands for no file, so existence is checked first. The byte comparison alone
    // could not tell a missing file from an empty one.
    QCOMPARE(QFile::exists(iniPath()), !after.isEmpty());
    QCOMPARE(fileBytes(iniPath()), after);
}

void TestReadIni::unreadableOrUnwritableFileGivesTheDefault_data() {
    QTest::addColumn<QString>("case_");
    QTest::newRow("a program folder that cannot be created") << u"under a file"_qs;
    QTest::newRow("a Config.ini that is a folder") << u"folder"_qs;
    QTest::newRow("a Config.ini over the size limit, holding the key empty") << u"huge"_qs;
}

// In each case the file counts as not read, and the caller still gets its default instead of an
// error. The checks after the two calls show that nothing was created, replaced or shortened.
void TestReadIni::unreadableOrUnwritableFileGivesTheDefault() {
    QFETCH(QString, case_);
    // 附言= stands last without a line end, so the padding added for the huge case falls into its
    // value and leaves 商店名称 a proper empty key.
    const QByteArray head = gbk(u"[系统设置]\r\n商店名称=\r\n附言="_qs);
    if (case_ == u"under a file") {
        writeFile(m_dir->filePath(QStringLiteral("file")), "x");
        // The path leads through a regular file, so no folder can be made there, whatever rights
        // the user running the tests has.
        m_folder = m_dir->filePath(QStringLiteral("file/收银"));
    } else if (case_ == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Config.ini")));
    } else {
        writeFile(iniPath(), head);
        // One byte over the limit is enough. Resizing only lengthens the file and keeps the head
        // in front.
        QVERIFY(QFile::resize(iniPath(), profileFileLimit + 1));
    }

    // The lost trailing blank is the proof. Had the huge file been read, its empty key would have
    // returned the default with the blank and written it to the file.
    QCOMPARE(ReadIni(m_folder, QStringLiteral("系统设置"), QStringLiteral("商店名称"), u"默认 "_qs), u"默认"_qs);
    // An empty default is the one that would normally create the file or add the key, so this call
    // tries hardest to write.
    QCOMPARE(ReadIni(m_folder, QStringLiteral("系统设置"), QStringLiteral("商店名称"), QString()), QString());

    if (case_ == u"under a file") {
        QVERIFY(!QFile::exists(IniFile(m_folder)));
    } else if (case_ == u"folder") {
        QVERIFY(QFileInfo(iniPath()).isDir());
    } else {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), profileFileLimit + 1);
        QCOMPARE(file.read(head.size()), head);
    }
}

// The file is replaced (a new inode) by every write; a write that changes nothing is skipped.
void TestReadIni::emptyKeyAlreadyHoldingItsDefaultIsNotRewritten() {
    // Here the section is the last thing in the file, so a key added to it later must appear at
    // the very end.
    const QByteArray content =
        "; the shop\r\n[" + gbk(QStringLiteral("系统设置")) + "]\r\n" + gbk(QStringLiteral("商店名称")) + "=\r\n";
    writeFile(iniPath(), content);
    // Checked after each call: the file system may hand a freed inode out again.
    for (int receipt = 0; receipt < 2; ++receipt) {
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &before), 0);
        QCOMPARE(ReadIni(m_folder, QStringLiteral("系统设置"), QStringLiteral("商店名称"), QString()), QString());
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &after), 0);
        // The bytes would be equal after a needless rewrite too; only the inode shows that the
        // file was not replaced.
        QCOMPARE(after.st_ino, before.st_ino);
    }
    QCOMPARE(fileBytes(iniPath()), content);

    // The counterpart: 附言 is missing, so the same empty default does cause a write.
    ReadIni(m_folder, QStringLiteral("系统设置"), QStringLiteral("附言"), QString());
    QCOMPARE(fileBytes(iniPath()), content + gbk(QStringLiteral("附言")) + "=\r\n");
}

// Both rows lead to a write, by different ways: the first adds a missing key with an empty
// default, the second fills a key that is present but empty.
void TestReadIni::writeOnAFullDiskKeepsTheOldFile_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultText");
    QTest::newRow("a receipt adding the missing footer key") << u"附言"_qs << QString();
    QTest::newRow("a start-up filling the empty database path") << u"数据库路径"_qs << u"/till/数据库.mdb"_qs;
}

void TestReadIni::writeOnAFullDiskKeepsTheOldFile() {
    QFETCH(QString, key);
    QFETCH(QString, defaultText);
    const SmallFilesystem disk;
    if (!disk.mounted())
        QSKIP(qPrintable(disk.skipReason()));
    const QByteArray old = gbk(u"[系统设置]\r\n数据库路径=\r\n商店名称=小店\r\n"_qs);
    writeFile(IniFile(disk.path()), old);
    // The old file must be written before the disk is filled, or there would be no room for it.
    QVERIFY(disk.fill());

    // The failed write stays hidden from the caller, who gets the default just as if it had been
    // saved.
    QCOMPARE(ReadIni(disk.path(), QStringLiteral("系统设置"), key, defaultText), defaultText);

    QCOMPARE(fileBytes(IniFile(disk.path())), old);
    // Hidden files are listed too, so a half-written temporary file left beside Config.ini would
    // be noticed.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({u"Config.ini"_qs, u"filler"_qs}));
}

void TestReadIni::readingWithoutWritingLeavesTheFileAlone() {
    const QString section = QStringLiteral("系统设置");
    // No file exists yet, and the read must not make one.
    QCOMPARE(readIniWithoutWriting(m_folder, section, QStringLiteral("新键"), u"默认"_qs), u"默认"_qs);
    QVERIFY(!QFile::exists(iniPath()));

    // The section occurs twice, and both 商店名称 and 新键 are empty. ReadIni would fill an empty key
    // with its default, so these are the keys where a stray write would show.
    const QByteArray content = shopFile(QString()) + gbk(u"[系统设置]\r\n新键=\r\n"_qs);
    writeFile(iniPath(), content);
    QCOMPARE(readIniWithoutWriting(m_folder, section, QStringLiteral("新键"), u"默认"_qs), u"默认"_qs);
    QCOMPARE(readIniWithoutWriting(m_folder, section, QStringLiteral("商店名称"), u"默认"_qs), u"默认"_qs);
    QCOMPARE(readIniWithoutWriting(m_folder, section, QStringLiteral("数据库路径"), QString()),
             u"D:\\店\\数据库.mdb"_qs);
    QCOMPARE(fileBytes(iniPath()), content);
}

// The default is given relative to the folder, because the folder is not known until init() has
// run. An empty entry means the key has no default text.
void TestReadIni::configKeysStandInTheirSectionWithTheirDefaults_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultInFolder");
    QTest::newRow("数据库路径 defaults to 数据库.mdb in the program folder, not written while missing")
        << int(ConfigKey::DatabasePath) << u"数据库路径"_qs << u"/数据库.mdb"_qs;
    QTest::newRow("商店名称 defaults to nothing and is seeded")
        << int(ConfigKey::ShopName) << u"商店名称"_qs << QString();
    QTest::newRow("附言 defaults to nothing and is seeded") << int(ConfigKey::FooterNote) << u"附言"_qs << QString();
}

// The keys stand in [系统设置] and are read as ReadIni reads them.
void TestReadIni::configKeysStandInTheirSectionWithTheirDefaults() {
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, defaultInFolder);
    // An empty entry must stay empty; joining it to the folder would turn "no default" into the
    // folder's own path.
    const QString expected = defaultInFolder.isEmpty() ? QString() : m_folder + defaultInFolder;

    QCOMPARE(readConfig(ConfigKey(key), m_folder), expected);
    const QByteArray seeded = gbk(u"[系统设置]\r\n"_qs + name + u"=\r\n"_qs);
    // This is ReadIni's rule for a missing key again: an empty default creates the file with
    // section and key, while the database path is only returned and leaves no file.
    QCOMPARE(fileBytes(iniPath()), expected.isEmpty() ? seeded : QByteArray());

    writeFile(iniPath(), gbk(u"[系统设置]\r\n"_qs + name + u"=店里的\r\n"_qs));
    QCOMPARE(readConfig(ConfigKey(key), m_folder), u"店里的"_qs);
}

void TestReadIni::settingsCommandStartsTheEditorOnConfigIni_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray shop = shopFile(u"小店"_qs);
    QTest::newRow("an existing Config.ini is opened as it is") << shop << shop;
    QTest::newRow("with no Config.ini an empty one is made, which still reads as missing")
        << QByteArray() << QByteArray();
}

// Covers opening the settings file both with and without a Config.ini. One that had to be made
// stays empty, so each key still counts as missing and its default applies.
void TestReadIni::settingsCommandStartsTheEditorOnConfigIni() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        writeFile(iniPath(), before);
    RecordingLauncher launcher;
    openSettingsFile(launcher, m_folder);

    QCOMPARE(launcher.started.size(), 1);
    QCOMPARE(launcher.started.first().program, u"xdg-open"_qs);
    QCOMPARE(launcher.started.first().arguments, QStringList{iniPath()});
    // Config.ini must be recorded as existing even in the row that began without it, so it has to
    // be made before the editor starts.
    QCOMPARE(launcher.started.first().existingFiles, QStringList{iniPath()});
    // In the row with the empty file this default is not blank and the key is missing, so the read
    // adds nothing and the byte check below still holds.
    QCOMPARE(ReadIni(m_folder, QStringLiteral("系统设置"), QStringLiteral("数据库路径"), u"/till/数据库.mdb"_qs),
             before.isEmpty() ? u"/till/数据库.mdb"_qs : u"D:\\店\\数据库.mdb"_qs);
    QCOMPARE(fileBytes(iniPath()), after);
    // An empty file and a missing one can look alike in the byte comparison, so existence is
    // checked on its own.
    QVERIFY(QFileInfo(iniPath()).isFile());
}

void TestReadIni::settingsCommandFailureIsReported_data() {
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("expected");
    QTest::newRow("an editor that cannot be started") << u"recording"_qs << u"无法启动文本编辑器"_qs;
    QTest::newRow("no opener on the PATH of the real launcher") << u"real"_qs << u"无法启动文本编辑器"_qs;
    QTest::newRow("a Config.ini that cannot be made") << u"unmakeable"_qs << u"无法创建设置文件"_qs;
}

// Each case must end the same way: runHandler returns false, one message names the reason and the
// file, and exit status 1 is recorded.
void TestReadIni::settingsCommandFailureIsReported() {
    QFETCH(QString, case_);
    QFETCH(QString, expected);
    TestShop shop;
    ProcessLauncher realLauncher;
    Launcher* launcher = &shop.launcher;
    QString folder = shop.folder();
    const QByteArray path = qgetenv("PATH");
    // QCOMPARE and QVERIFY leave the function on failure, so the guard is what puts PATH back for
    // the tests that follow.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    if (case_ == u"recording") {
        shop.launcher.failing = true;
    } else if (case_ == u"real") {
        // The temporary folder is empty, so a search along this PATH finds no xdg-open even where
        // one is installed.
        qputenv("PATH", QFile::encodeName(m_dir->path()));
        launcher = &realLauncher;
    } else {
        writeFile(m_dir->filePath(QStringLiteral("file")), "x");
        // The folder is itself a regular file, so Config.ini cannot be created inside it.
        folder = m_dir->filePath(QStringLiteral("file"));
    }

    QVERIFY(!runHandler(shop.platform, [&] { openSettingsFile(*launcher, folder); }));

    QCOMPARE(shop.dialogs.messageTexts().size(), 1);
    const QString message = shop.dialogs.messageTexts().first();
    QVERIFY2(message.contains(expected) && message.contains(IniFile(folder)), qPrintable(message));
    QCOMPARE(shop.exit.statuses, QList<int>{1});
    // The failing recorder still notes the attempt, hence 1. The real launcher bypasses the
    // recorder, and without a settings file no start may be tried, hence 0 for both.
    QCOMPARE(shop.launcher.started.size(), case_ == u"recording" ? 1 : 0);
}

// An empty rest marks the row that must be refused; the other rows leave at least the command in
// it.
void TestReadIni::toolsTakeTheirDatabaseFromDbOrConfigIni_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QStringList>("rest");
    const QString configured = QStringLiteral("D:\\店\\数据库.mdb");
    QTest::newRow("without --db the database is the one Config.ini names")
        << QStringList{QStringLiteral("list")} << configured << QStringList{QStringLiteral("list")};
    QTest::newRow("--db before the command is taken out with its path")
        << QStringList{QStringLiteral("--db"), QStringLiteral("其他.mdb"), QStringLiteral("list")}
        << QStringLiteral("其他.mdb") << QStringList{QStringLiteral("list")};
    QTest::newRow("--db after the command is taken out with its path")
        << QStringList{QStringLiteral("export"), QStringLiteral("--db"), QStringLiteral("其他.mdb"),
                       QStringLiteral("a.csv")}
        << QStringLiteral("其他.mdb") << QStringList{QStringLiteral("export"), QStringLiteral("a.csv")};
    // An empty path is still a given option. It differs from no option at all, and only the latter
    // falls back to Config.ini.
    QTest::newRow("an empty path after --db stands as given, not for Config.ini's")
        << QStringList{QStringLiteral("--db"), QString(), QStringLiteral("list")} << QString()
        << QStringList{QStringLiteral("list")};
    QTest::newRow("--db without a path behind it is refused")
        << QStringList{QStringLiteral("list"), QStringLiteral("--db")} << QString() << QStringList();
}

void TestReadIni::toolsTakeTheirDatabaseFromDbOrConfigIni() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, database);
    QFETCH(QStringList, rest);
    writeFile(iniPath(), shopFile(QStringLiteral("小店")));
    if (rest.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(Failure, takeDatabaseOption(arguments));
        return;
    }
    // The call also removes --db and its path from arguments, so export --db 其他.mdb a.csv becomes
    // export a.csv, with the order of the rest kept.
    const std::optional<QString> option = takeDatabaseOption(arguments);
    QCOMPARE(toolDatabase(option, m_folder), database);
    QCOMPARE(arguments, rest);
    // Looking up the database must leave the shop's settings file as it was.
    QCOMPARE(fileBytes(iniPath()), shopFile(QStringLiteral("小店")));
}

// These tests need no window, so they run with a plain core application and without a display.
QTEST_GUILESS_MAIN(TestReadIni)
#include "tst_readini.moc"
