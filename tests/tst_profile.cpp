/*
 * Checks readProfileString and writeProfileString against real files holding exact bytes. The
 * reading and writing tests are driven by tables: a data function lists rows, and the test of the
 * same name puts the row's bytes at iniPath(), makes one call and compares the result. A reading
 * row also requires the file to be unchanged, while a writing row compares the whole file, so a
 * stray byte outside the edited line fails. The remaining tests cover refusals: a file over the
 * size limit, a path that cannot exist, and names or values that would alter the layout. Qt Test
 * runs init() before each row, so no row sees a file left by another.
 */
#include "settings/gbk.h"
#include "settings/profile.h"
#include "support/textfiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The rows lean on details of this text: blanks around the first equals sign, an empty line
// between the sections, and 附言 present in the second section but not in the first.
const QByteArray shopFile = gbk(u"; 收银机设置\r\n"
                                u"[系统设置]\r\n"
                                u"商店名称 = 小店\r\n"
                                u"\r\n"
                                u"[其他]\r\n"
                                u"附言=别处\r\n"_qs);

// The Unicode forms a desktop's editor saves a file in.
struct UnicodeForm {
    const char* name;
    QByteArray mark;
    QStringConverter::Encoding encoding;
    // The mark goes in front as raw bytes, so the two UTF-8 forms differ in nothing but those
    // three bytes.
    QByteArray operator()(const QString& text) const { return mark + encoded(text, encoding); }
};

// UTF-8 appears with and without its mark because the unmarked form has to be recognised from its
// content alone. Both UTF-16 forms carry a mark.
const UnicodeForm unicodeForms[] = {
    {"UTF-8 with a byte-order mark", QByteArrayLiteral("\xef\xbb\xbf"), QStringConverter::Utf8},
    {"UTF-8 without a byte-order mark", QByteArray(), QStringConverter::Utf8},
    {"UTF-16 little-endian", QByteArrayLiteral("\xff\xfe"), QStringConverter::Utf16LE},
    {"UTF-16 big-endian", QByteArrayLiteral("\xfe\xff"), QStringConverter::Utf16BE},
};

// Korean is outside GBK: its line must come back as it was.
const QString unicodeShop = u"; 收银机 한국\r\n[系统设置]\r\n商店名称 = 小店\r\n\r\n[其他]\r\n附言=别处\r\n"_qs;

} // namespace

class TestProfile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void reading_data();
    void reading();
    void writing_data();
    void writing();
    void hugeFileIsNeitherReadNorReplaced();
    void unwritablePlaceIsRefused();
    void valueBreakingTheLayoutIsRefused();

private:
    // Valid once init() has run, since m_dir is null until then.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Config.ini")); }
    // Owns the folder of the current row; replacing it deletes the former folder and the
    // Config.ini in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// An empty "file" column means that no file is written at all, not that an empty one is. The
// names, default and expected value are GBK bytes, whatever encoding the file has.
void TestProfile::reading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("defaultValue");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray section = gbk(u"系统设置"_qs);
    const QByteArray key = gbk(u"商店名称"_qs);

    QTest::newRow("a key in its section gives its value, blanks around it trimmed")
        << shopFile << section << key << QByteArray("x") << gbk(u"小店"_qs);
    // The default loses its trailing blanks as well: "none  " comes back as "none".
    QTest::newRow("a key of another section is not read")
        << shopFile << section << gbk(u"附言"_qs) << QByteArray("none  ") << QByteArray("none");
    // Trimming the default takes spaces off the end and stops at the tab: " d \t  " becomes " d
    // \t", and the leading space stays.
    QTest::newRow("a missing file gives the default without trailing blanks")
        << QByteArray() << section << key << QByteArray(" d \t  ") << QByteArray(" d \t");
    QTest::newRow("names match without regard to ASCII letter case")
        << QByteArray("[Shop]\nName=Corner\n") << QByteArray("sHOP") << QByteArray("NAME") << QByteArray()
        << QByteArray("Corner");
    // 0x81 0x41 and 0x81 0x61 are two different GBK characters whose second bytes happen to be 'A'
    // and 'a'. Folding byte by byte would make the keys equal and return "upper" instead of the
    // default.
    QTest::newRow("a second byte that is an ASCII letter is not folded")
        << QByteArray("[s]\r\n\x81\x41=upper\r\n") << QByteArray("s") << QByteArray("\x81\x61") << QByteArray("d")
        << QByteArray("d");
    // 0x5d is the code of ']'. A plain search for the first ']' would end the name after the
    // single byte 0x81, and the section would not be found.
    QTest::newRow("a second byte equal to ']' does not end the section name")
        << QByteArray("[\x81\x5d\x81\x40]\r\nk=v\r\n") << QByteArray("\x81\x5d\x81\x40") << QByteArray("k")
        << QByteArray() << QByteArray("v");
    QTest::newRow("blanks and tabs around key, equals sign and value are ignored")
        << QByteArray("[s]\r\n \t k \t= \t v w \t\r\n") << QByteArray("s") << QByteArray("k") << QByteArray()
        << QByteArray("v w");
    QTest::newRow("a commented-out key is not read") << QByteArray("[s]\r\n;k=old\r\n  ;k=older\r\n") << QByteArray("s")
                                                     << QByteArray("k") << QByteArray("d") << QByteArray("d");
    QTest::newRow("the first of two equal keys wins")
        << QByteArray("[s]\r\nk=first\r\n[s]\r\nK=second\r\n") << QByteArray("s") << QByteArray("k") << QByteArray()
        << QByteArray("first");
    QTest::newRow("a key before any section belongs to none")
        << QByteArray("k=loose\r\n[s]\r\n") << QByteArray("s") << QByteArray("k") << QByteArray("d") << QByteArray("d");
    // Blanks outside the quotes are trimmed, those inside are kept, so quoting is how a value can
    // begin or end with a blank.
    QTest::newRow("double quotes around the value are removed") << QByteArray("[s]\r\nk=\" a \"\r\n") << QByteArray("s")
                                                                << QByteArray("k") << QByteArray() << QByteArray(" a ");
    QTest::newRow("single quotes around the value are removed")
        << QByteArray("[s]\r\nk='a'\r\n") << QByteArray("s") << QByteArray("k") << QByteArray() << QByteArray("a");
    QTest::newRow("quotes that do not match stay")
        << QByteArray("[s]\r\nk=\"a'\r\n") << QByteArray("s") << QByteArray("k") << QByteArray() << QByteArray("\"a'");
    QTest::newRow("an equals sign inside the value stays")
        << QByteArray("[s]\nk=a=b\n") << QByteArray("s") << QByteArray("k") << QByteArray() << QByteArray("a=b");
    // The default stands in for an absent key. Here the key exists, so the result is a count of 0
    // and not "d".
    QTest::newRow("an empty value is empty, not the default")
        << QByteArray("[s]\r\nk=   \r\n") << QByteArray("s") << QByteArray("k") << QByteArray("d") << QByteArray();
    // The stray high bytes stand directly before a line ending and an equals sign. GBK second
    // bytes start at 0x40, so neither '\r' nor '=' may be taken as the second half of a character.
    QTest::newRow("invalid GBK bytes on other lines do not disturb reading")
        << QByteArray("\xff\xff\x80\r\n[s]\r\n\xfe=\xff\r\nk=v\r\n") << QByteArray("s") << QByteArray("k")
        << QByteArray() << QByteArray("v");
    // The file comes to 4 MiB plus 12 bytes, so profileFileLimit may not drop below that. The
    // key's line also ends with the file, without a line ending.
    QTest::newRow("a line of 4 MiB before the key does not disturb reading")
        << (QByteArray("[s]\r\nx=") + QByteArray(4 * 1024 * 1024, 'y') + "\r\nk=v") << QByteArray("s")
        << QByteArray("k") << QByteArray() << QByteArray("v");
    // The buffer in reading() has 144 bytes, and one of them is kept for the terminating zero.
    QTest::newRow("a value longer than the buffer is cut to 143 bytes")
        << (QByteArray("[s]\r\nk=") + QByteArray(200, 'v')) << QByteArray("s") << QByteArray("k") << QByteArray()
        << QByteArray(143, 'v');
    QTest::newRow("a default longer than the buffer is cut to 143 bytes")
        << QByteArray() << QByteArray("s") << QByteArray("k") << QByteArray(200, 'd') << QByteArray(143, 'd');
    for (const UnicodeForm& form : unicodeForms) {
        QTest::addRow("a file in %s is read in that encoding, the value given in GBK", form.name)
            << form(unicodeShop) << section << key << QByteArray() << gbk(u"小店"_qs);
        // 72 characters take 144 bytes in GBK, one more than fits. The cut goes by bytes, not
        // characters: 71 whole characters remain, followed by the first byte of the last one.
        QTest::addRow("a value in %s is cut to 143 bytes of its GBK form", form.name)
            << form(u"[系统设置]\r\n商店名称="_qs + QString(72, u'店')) << section << key << QByteArray()
            << gbk(QString(72, u'店')).first(143);
    }
    // Dropping the last of the three bytes of 店 makes the file invalid as UTF-8. Read as GBK, its
    // section name no longer matches, so the empty default comes back.
    QTest::newRow("a file whose UTF-8 ends inside a character is read as GBK")
        << u"[系统设置]\r\n商店名称=小店"_qs.toUtf8().chopped(1) << section << key << QByteArray() << QByteArray();
    // 细 is CF B8 in GBK, which is also a well-formed UTF-8 pair. The encoding has to be judged
    // from the whole file: the section name contains C9 E8, which UTF-8 does not allow.
    QTest::newRow("a GBK file whose value alone would pass for UTF-8 is read as GBK")
        << gbk(u"[系统设置]\r\n商店名称=细\r\n"_qs) << section << key << QByteArray() << gbk(u"细"_qs);
}

void TestProfile::reading() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, defaultValue);
    QFETCH(QByteArray, expected);
    if (!file.isEmpty())
        writeFile(iniPath(), file);

    // Filled with '#' so that the zero checked at buffer.at(count) must have been written by the
    // call. The count leaves that zero out, so 143 is the highest index it can reach here.
    QByteArray buffer(144, '#');
    const int count = readProfileString(section, key, defaultValue, buffer.data(), 144, iniPath());

    QCOMPARE(count, expected.size());
    QCOMPARE(buffer.left(count), expected);
    QCOMPARE(buffer.at(count), '\0');
    QCOMPARE(fileBytes(iniPath()), file);
}

// As in reading_data(), an empty "before" means that there is no file yet.
void TestProfile::writing_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("after");

    // Bytes written out, so that the file's encoding is checked, not our encoder's round trip.
    const QByteArray section = QByteArray::fromHex("cfb5cdb3c9e8d6c3"); // 系统设置
    const QByteArray key = QByteArray::fromHex("c9ccb5eac3fbb3c6");     // 商店名称

    QTest::newRow("a new file gets the section and the key with CRLF endings")
        << QByteArray() << section << key << QByteArray() << ("[" + section + "]\r\n" + key + "=\r\n");
    // The blanks around the equals sign belong to the bytes that stay: "商店名称 = 小店" becomes "商店名称 =
    // 大店".
    QTest::newRow("an existing value is replaced and every other byte stays")
        << shopFile << section << key << gbk(u"大店"_qs)
        << gbk(u"; 收银机设置\r\n[系统设置]\r\n商店名称 = 大店\r\n\r\n[其他]\r\n附言=别处\r\n"_qs);
    // The empty line goes on separating the sections, and the 附言 of the other section is not
    // mistaken for the one being set.
    QTest::newRow("a new key goes after its section's last non-blank line")
        << shopFile << section << gbk(u"附言"_qs) << gbk(u"谢谢"_qs)
        << gbk(u"; 收银机设置\r\n[系统设置]\r\n商店名称 = 小店\r\n附言=谢谢\r\n\r\n[其他]\r\n附言=别处\r\n"_qs);
    QTest::newRow("a new section goes at the end of the file")
        << shopFile << QByteArray("Neu") << QByteArray("k") << QByteArray("v") << (shopFile + "[Neu]\r\nk=v\r\n");
    // Just the text between the blanks is exchanged. The two blanks on either side stay, and so
    // does the spelling "Key" although the caller passes "kEY".
    QTest::newRow("a key found without regard to case keeps its spelling and trailing blanks")
        << QByteArray("[S]\nKey =  old  \nz=1\n") << QByteArray("s") << QByteArray("kEY") << QByteArray("new")
        << QByteArray("[S]\nKey =  new  \nz=1\n");
    QTest::newRow("LF endings are kept for new lines")
        << QByteArray("[a]\nx=1\n\n[b]\ny=2\n") << QByteArray("a") << QByteArray("k") << QByteArray("v")
        << QByteArray("[a]\nx=1\nk=v\n\n[b]\ny=2\n");
    // Both the added ending and that of the new line follow the CRLF already used in the file.
    QTest::newRow("a last line without an ending gets one before the new line")
        << QByteArray("[a]\r\nx=1") << QByteArray("a") << QByteArray("k") << QByteArray("v")
        << QByteArray("[a]\r\nx=1\r\nk=v\r\n");
    QTest::newRow("a key in an empty section goes right after the section line")
        << QByteArray("[a]\r\n\r\n[b]\r\n") << QByteArray("a") << QByteArray("k") << QByteArray("v")
        << QByteArray("[a]\r\nk=v\r\n\r\n[b]\r\n");
    QTest::newRow("a commented-out key is left alone and a live one added")
        << QByteArray("[a]\r\n;k=old\r\n") << QByteArray("a") << QByteArray("k") << QByteArray("v")
        << QByteArray("[a]\r\n;k=old\r\nk=v\r\n");
    QTest::newRow("an empty value receives the new one")
        << QByteArray("[a]\r\nk=\r\n") << QByteArray("a") << QByteArray("k") << QByteArray("v")
        << QByteArray("[a]\r\nk=v\r\n");
    // These bytes would not survive decoding to text and encoding again, so the untouched lines
    // have to be copied as bytes.
    QTest::newRow("invalid GBK bytes on other lines are kept byte for byte")
        << QByteArray("\xff\x80\xfe\r\n[a]\r\n\xff=\x81\r\nk=1\r\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("2") << QByteArray("\xff\x80\xfe\r\n[a]\r\n\xff=\x81\r\nk=2\r\n");
    // Pure ASCII is valid both as GBK and as UTF-8. The tie goes to GBK, which decides how the
    // Chinese names are written.
    QTest::newRow("an ASCII file stays GBK") << QByteArray("[a]\r\n") << section << key << gbk(u"小店"_qs)
                                             << ("[a]\r\n[" + section + "]\r\n" + key + "=" + gbk(u"小店"_qs) + "\r\n");
    for (const UnicodeForm& form : unicodeForms) {
        QTest::addRow("a file in %s has its value replaced in that encoding and every other byte kept", form.name)
            << form(unicodeShop) << section << key << gbk(u"大店"_qs)
            << form(QString(unicodeShop).replace(u"小店"_qs, u"大店"_qs));
        // The last line has no ending, so the added CRLF must be in the file's encoding too; in
        // UTF-16 it takes four bytes.
        QTest::addRow("a file in %s gets a new key and section in that encoding", form.name)
            << form(u"[其他]\r\nk=v"_qs) << section << key << gbk(u"小店"_qs)
            << form(u"[其他]\r\nk=v\r\n[系统设置]\r\n商店名称=小店\r\n"_qs);
    }
}

void TestProfile::writing() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, after);
    if (!before.isEmpty())
        writeFile(iniPath(), before);

    QVERIFY(writeProfileString(section, key, value, iniPath()));

    QCOMPARE(fileBytes(iniPath()), after);
}

void TestProfile::hugeFileIsNeitherReadNorReplaced() {
    // The key k is present with an empty value. Had the file been read, the answer would be empty,
    // so getting "default" shows that it was not.
    const QByteArray head("[s]\r\nk=\r\nlong=");
    writeFile(iniPath(), head);
    // One byte past the limit is the smallest size that has to be refused.
    QVERIFY(QFile::resize(iniPath(), profileFileLimit + 1));

    char buffer[144];
    QCOMPARE(readProfileString("s", "k", "default", buffer, 144, iniPath()), 7);
    QCOMPARE(QByteArray(buffer), QByteArray("default"));
    QVERIFY(!writeProfileString("s", "k", "v", iniPath()));

    // The size and the first bytes are enough to show that the file was not replaced, without
    // loading all of it.
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), profileFileLimit + 1);
    QCOMPARE(file.read(head.size()), head);
}

void TestProfile::unwritablePlaceIsRefused() {
    // A file where the folder should be: writing fails even for root.
    writeFile(m_dir->filePath(QStringLiteral("folder")), "not a folder");
    const QString path = m_dir->filePath(QStringLiteral("folder/Config.ini"));

    QVERIFY(!writeProfileString("s", "k", "v", path));
    char buffer[144];
    // Reading from a path that cannot be opened is no error for the caller: the default comes back
    // with its length, 1.
    QCOMPARE(readProfileString("s", "k", "d", buffer, 144, path), 1);
    QVERIFY(!QFile::exists(path));
}

void TestProfile::valueBreakingTheLayoutIsRefused() {
    writeFile(iniPath(), "[a]\r\nk=1\r\n");

    // Written as they stand, these would change the structure: the value would open a section [b],
    // "k=x" would read back as key k with value "x=2", and "a]" would end its section name early.
    QVERIFY(!writeProfileString("a", "k", "2\r\n[b]", iniPath()));
    QVERIFY(!writeProfileString("a", "k=x", "2", iniPath()));
    QVERIFY(!writeProfileString("a]", "k", "2", iniPath()));

    QCOMPARE(fileBytes(iniPath()), QByteArray("[a]\r\nk=1\r\n"));
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
