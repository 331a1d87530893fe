// The Debian package as a shop gets it: apt install, the till started by its menu entry as a
// cashier of the group corvane, an upgrade over the shop's takings, removal and purge. The
// shop's database and Config.ini are not package files and survive all of it.
#include "settings/programfolder.h"
#include "store/store.h"
#include "support/command.h"
#include "support/textfiles.h"
#include "support/virtualdisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs of other build trees ahead of this one, a few minutes each under load; the test's time
// limit in tests/CMakeLists.txt leaves room for this wait and a run of its own.
constexpr int lockWaitMs = 20 * 60 * 1000;
// A package made from the build tree: its dependency list reads every program's libraries, which
// takes minutes on a machine busy with other builds.
constexpr int packageWaitMs = 5 * 60 * 1000;

const QString folder = QStringLiteral("/opt/corvane");
const QString databasePath = folder + QStringLiteral("/数据库.mdb");
const QString iniPath = folder + QStringLiteral("/Config.ini");
const QString desktopEntry = QStringLiteral("/usr/share/applications/corvane.desktop");
const QString backups = folder + QStringLiteral("/备份");
const QStringList programs = {
    QStringLiteral("corvane"),       QStringLiteral("corvane-backup"),       QStringLiteral("corvane-goods"),
    QStringLiteral("corvane-newdb"), QStringLiteral("corvane-printer-test"), QStringLiteral("corvane-sales")};

CommandResult apt(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    // Another install on the machine may hold the package lock for a while.
    return runCommand(QStringLiteral("apt-get"),
                      QStringList{QStringLiteral("-o"), QStringLiteral("DPkg::Lock::Timeout=240"), QStringLiteral("-y"),
                                  QStringLiteral("-q")} +
                          arguments,
                      280000, environment);
}

// The version dpkg has installed; empty when the package is not installed.
QString installedVersion() {
    const CommandResult status = runCommand(
        QStringLiteral("dpkg-query"),
        {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Status} ${Version}"), QStringLiteral("corvane")});
    const QString text = QString::fromUtf8(status.output);
    if (status.status != 0 || !text.startsWith(QStringLiteral("installed ")))
        return {};
    return text.section(u' ', 1);
}

bool groupExists(const QString& name) {
    return getgrnam(name.toLocal8Bit().constData()) != nullptr;
}

// The lock file holds a mark from before a run's first install to the end of its clean-up, '1'
// or '0' for whether the group was there before it: a run killed in between (at its time limit,
// on a loaded machine) left its package and folder behind, and the next run takes them back
// rather than skipping for ever.
void markTheMachine(int lock, std::optional<bool> groupWasThere) {
    QVERIFY(ftruncate(lock, 0) == 0);
    if (groupWasThere)
        QVERIFY(pwrite(lock, *groupWasThere ? "1" : "0", 1, 0) == 1);
    QVERIFY(fsync(lock) == 0);
}

std::optional<bool> markOf(int lock) {
    char mark = 0;
    if (pread(lock, &mark, 1, 0) != 1)
        return std::nullopt;
    return mark == '1';
}

// The lines of the desktop entry's main group, "key=value" each.
QStringList desktopEntryLines() {
    return QString::fromUtf8(fileBytes(desktopEntry)).split(u'\n');
}

QString desktopEntryValue(const QString& key) {
    for (const QString& line : desktopEntryLines())
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return {};
}

} // namespace

class PackageTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installMakesTheFolderTheGroupAndTheMenuEntry();
    void menuEntryStartsTheTillForACashierOfTheGroup();
    void upgradeKeepsTheShopsDataByteForByte();
    void removeAndPurgeLeaveTheShopsData_data();
    void removeAndPurgeLeaveTheShopsData();
    void cleanupTestCase();

private:
    void removeWhatTheTestInstalled();
    void buildPackage(const QString& release);
    QString packagePath(const QString& release) const;
    QString packageVersion(const QString& release) const;

    QTemporaryDir m_dir;
    int m_lock = -1;
    bool m_machineIsOurs = false;
    bool m_groupWasThere = false;
    QByteArray m_database;
    QByteArray m_settings;
};

void PackageTest::initTestCase() {
    if (geteuid() != 0)
        QSKIP("The package test installs a Debian package: run it as root.");
    if (!hasCommand(QStringLiteral("dpkg")) || !hasCommand(QStringLiteral("apt-get")) ||
        !hasCommand(QStringLiteral("cpack")))
        QSKIP("The package test needs dpkg, apt-get and cpack.");
    if (qEnvironmentVariableIsEmpty("CORVANE_BUILD_DIR"))
        QSKIP("CORVANE_BUILD_DIR is not set; run through ctest");
    QVERIFY(m_dir.isValid());
    // Two runs of this test on one machine (two build trees) take turns, and several may be
    // waiting: a turn ends with its run, which its own time limit bounds.
    m_lock = open("/tmp/corvane-package-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(m_lock >= 0);
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
        qInfo("Another run of the package test has the machine; waiting for its turn.");
        QVERIFY2(QTest::qWaitFor([this] { return flock(m_lock, LOCK_EX | LOCK_NB) == 0; }, lockWaitMs),
                 "Other runs of the package test kept the machine for 20 minutes.");
    }
    m_groupWasThere = groupExists(QStringLiteral("corvane"));
    if (const std::optional<bool> left = markOf(m_lock)) {
        qInfo("An earlier run of the package test ended before its clean-up; removing what it installed.");
        m_groupWasThere = *left;
        removeWhatTheTestInstalled();
    }
    if (!installedVersion().isEmpty() || QFileInfo::exists(folder))
        QSKIP("A corvane package or /opt/corvane is on this machine; the package test would replace it.");
    m_machineIsOurs = true;
    markTheMachine(m_lock, m_groupWasThere);
    buildPackage(QStringLiteral("1"));
    buildPackage(QStringLiteral("2"));
}

void PackageTest::installMakesTheFolderTheGroupAndTheMenuEntry() {
    const CommandResult installed = apt({QStringLiteral("install"), packagePath(QStringLiteral("1"))});
    QVERIFY2(installed.status == 0, installed.all().constData());
    QCOMPARE(installedVersion(), packageVersion(QStringLiteral("1")));

    // Every program on the PATH, under the name the messages give.
    for (const QString& program : programs) {
        QVERIFY2(QFileInfo(folder + u'/' + program).isExecutable(), qPrintable(program));
        QCOMPARE(QFileInfo(QStringLiteral("/usr/bin/") + program).symLinkTarget(), folder + u'/' + program);
        QCOMPARE(companionCommand(folder, program), program);
    }
    const CommandResult help = runCommand(QStringLiteral("corvane-backup"), {QStringLiteral("--help")});
    QVERIFY2(help.status == 0 && help.output.startsWith("用法: corvane-backup"), help.all().constData());
    QVERIFY(QFileInfo(folder + QStringLiteral("/translations/qtbase_zh_CN.qm")).size() > 0);

    const group* corvane = getgrnam("corvane");
    QVERIFY(corvane != nullptr);
    struct stat folderStat {};
    QCOMPARE(stat(QFile::encodeName(folder).constData(), &folderStat), 0);
    QCOMPARE(folderStat.st_gid, corvane->gr_gid);
    QCOMPARE(folderStat.st_mode & 07777, mode_t(02775));
    struct stat databaseStat {};
    QCOMPARE(stat(QFile::encodeName(databasePath).constData(), &databaseStat), 0);
    QCOMPARE(databaseStat.st_gid, corvane->gr_gid);
    QCOMPARE(databaseStat.st_mode & 0777, mode_t(0664));
    struct stat backupsStat {};
    QCOMPARE(stat(QFile::encodeName(backups).constData(), &backupsStat), 0);
    QCOMPARE(backupsStat.st_gid, corvane->gr_gid);
    QCOMPARE(backupsStat.st_mode & 07777, mode_t(02775));
    {
        Store store;
        store.open(databasePath);
        QCOMPARE(store.takingsSumAll(), 0.0);
    }

    const CommandResult validated = runCommand(QStringLiteral("desktop-file-validate"), {desktopEntry});
    QVERIFY2(validated.status == 0 && validated.all().isEmpty(), validated.all().constData());
    QVERIFY(!desktopEntryValue(QStringLiteral("Name")).isEmpty());
    QVERIFY(desktopEntryValue(QStringLiteral("Name[zh_CN]")).contains(QStringLiteral("收银")));
    QCOMPARE(desktopEntryValue(QStringLiteral("Icon")), QStringLiteral("corvane"));
    QVERIFY(fileBytes(QStringLiteral("/usr/share/icons/hicolor/scalable/apps/corvane.svg")).contains("<svg"));

    // The Qt libraries come from the binaries, not from a list of ours.
    const CommandResult depends =
        runCommand(QStringLiteral("dpkg-query"),
                   {QStringLiteral("-W"), QStringLiteral("-f=${Depends}"), QStringLiteral("corvane")});
    QVERIFY2(depends.output.contains("libqt6widgets6 (>=") && depends.output.contains("libc6 (>="),
             depends.output.constData());
}

// The start-up clears the operator's pending lines: a line left there before the start and
// gone after it shows a cashier who is not root, only of the group, wrote the shop database.
void PackageTest::menuEntryStartsTheTillForACashierOfTheGroup() {
    {
        Store store;
        store.open(databasePath);
        store.insertPendingLine(7, QStringLiteral("Default"));
    }
    const QStringList command = desktopEntryValue(QStringLiteral("Exec")).split(u' ');
    QVERIFY(QFileInfo(command.first()).isExecutable());
    VirtualDisplay display;
    QVERIFY2(!display.name().isEmpty(), qPrintable(display.errorText()));
    QProcess till;
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    till.setProcessEnvironment(environment);
    till.start(QStringLiteral("setpriv"),
               QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                           QStringLiteral("--groups=corvane"), QStringLiteral("--")} +
                   command);
    const std::optional<QString> title = display.waitForWindow(till);
    till.kill();
    till.waitForFinished();
    QVERIFY2(title.has_value(), till.readAllStandardError().constData());
    QCOMPARE(*title, QStringLiteral("Corvane"));
    Store store;
    store.open(databasePath);
    QCOMPARE(store.pendingLineCount(QStringLiteral("Default")), 0);
}

void PackageTest::upgradeKeepsTheShopsDataByteForByte() {
    {
        Store store;
        store.open(databasePath);
        store.addTakings(QStringLiteral("20261222"), 120.5);
        store.addTakings(QStringLiteral("20261223"), 7);
    }
    writeFile(iniPath, gbk(QStringLiteral("[系统设置]\r\n商店名称=小店\r\n附言=谢谢惠顾\r\n")));
    m_database = fileBytes(databasePath);
    m_settings = fileBytes(iniPath);
    // As an older till made it under umask 022: the upgrade gives the group its write.
    QCOMPARE(chmod(QFile::encodeName(backups).constData(), 02755), 0);
    writeFile(backups + QStringLiteral("/数据库-20261222.mdb"), m_database);

    const CommandResult upgraded = apt({QStringLiteral("install"), packagePath(QStringLiteral("2"))});
    QVERIFY2(upgraded.status == 0, upgraded.all().constData());
    QCOMPARE(installedVersion(), packageVersion(QStringLiteral("2")));
    QCOMPARE(fileBytes(databasePath), m_database);
    QCOMPARE(fileBytes(iniPath), m_settings);
    struct stat backupsStat {};
    QCOMPARE(stat(QFile::encodeName(backups).constData(), &backupsStat), 0);
    QCOMPARE(backupsStat.st_mode & 07777, mode_t(02775));
    QCOMPARE(fileBytes(backups + QStringLiteral("/数据库-20261222.mdb")), m_database);
}

void PackageTest::removeAndPurgeLeaveTheShopsData_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("apt remove leaves them") << QStringLiteral("remove");
    QTest::newRow("apt purge leaves them") << QStringLiteral("purge");
}

void PackageTest::removeAndPurgeLeaveTheShopsData() {
    QFETCH(QString, command);
    if (installedVersion().isEmpty()) {
        const CommandResult installed = apt({QStringLiteral("install"), packagePath(QStringLiteral("2"))});
        QVERIFY2(installed.status == 0, installed.all().constData());
    }
    const CommandResult removed = apt({command, QStringLiteral("corvane")});
    QVERIFY2(removed.status == 0, removed.all().constData());
    QVERIFY(installedVersion().isEmpty());
    QVERIFY(!QFile::exists(folder + QStringLiteral("/corvane")));
    QVERIFY(!QFile::exists(desktopEntry));
    for (const QString& program : programs)
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/usr/bin/") + program) &&
                     !QFileInfo(QStringLiteral("/usr/bin/") + program).isSymLink(),
                 qPrintable(program));
    QCOMPARE(fileBytes(databasePath), m_database);
    QCOMPARE(fileBytes(backups + QStringLiteral("/数据库-20261222.mdb")), m_database);
    QCOMPARE(fileBytes(iniPath), m_settings);
}

void PackageTest::cleanupTestCase() {
    if (m_machineIsOurs) {
        removeWhatTheTestInstalled();
        markTheMachine(m_lock, std::nullopt);
    }
    if (m_lock >= 0)
        close(m_lock);
}

void PackageTest::removeWhatTheTestInstalled() {
    if (!installedVersion().isEmpty())
        runCommand(QStringLiteral("dpkg"), {QStringLiteral("--purge"), QStringLiteral("corvane")});
    QDir(folder).removeRecursively();
    if (!m_groupWasThere && groupExists(QStringLiteral("corvane")))
        runCommand(QStringLiteral("delgroup"), {QStringLiteral("--quiet"), QStringLiteral("corvane")});
}

// Packages from the suite's own build tree; cpack only collects what the build made.
void PackageTest::buildPackage(const QString& release) {
    const QString build = qEnvironmentVariable("CORVANE_BUILD_DIR");
    const CommandResult made =
        runCommand(QStringLiteral("cpack"),
                   {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                    build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), m_dir.filePath(release),
                    QStringLiteral("-D"), QStringLiteral("CPACK_DEBIAN_PACKAGE_RELEASE=") + release},
                   packageWaitMs);
    QVERIFY2(made.status == 0, made.all().constData());
    QVERIFY2(!packagePath(release).isEmpty(), made.all().constData());
    QVERIFY(packageVersion(release).endsWith(u'-' + release));
}

QString PackageTest::packagePath(const QString& release) const {
    const QDir made(m_dir.filePath(release));
    const QStringList packages = made.entryList({QStringLiteral("corvane_*.deb")}, QDir::Files);
    return packages.size() == 1 ? made.filePath(packages.first()) : QString();
}

QString PackageTest::packageVersion(const QString& release) const {
    const CommandResult field =
        runCommand(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), packagePath(release), QStringLiteral("Version")});
    return QString::fromUtf8(field.output.trimmed());
}

QTEST_GUILESS_MAIN(PackageTest)
#include "tst_package.moc"
