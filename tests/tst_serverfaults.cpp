// Tills on a PostgreSQL server that restarts, is cut off or stalls: the till reaches it through a
// TCP proxy of the test's own on 127.0.0.1 (tests/support/tcpproxy.h), in front of the throwaway
// cluster's socket. The waits are the tests' short ones (environment), the reconnect window the
// URI's connect timeout of two seconds.
#include "app/program.h"
#include "core/failure.h"
#include "printing/shopprinter.h"
#include "store/store.h"
#include "support/fakeprinters.h"
#include "support/queryrows.h"
#include "support/recordingplatform.h"
#include "support/scratchserver.h"
#include "support/tcpproxy.h"
#include "support/textfiles.h"
#include "support/windowcontrols.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <numeric>
#include <thread>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// Short for a test, long enough for a statement on a machine busy with other builds.
constexpr int statementMs = 2000;
// Longer than statementMs on purpose. A statement held up on a live server is ended by the server
// after 2 s, before the till gives up on a silent one after 3 s, and the seconds in the message
// tell the two apart.
constexpr int answerMs = 3000;

// Shared by the whole run: initTestCase makes both, cleanupTestCase drops them, and init brings
// them back to a working state before each row.
std::unique_ptr<ScratchServer> server;
std::unique_ptr<TcpProxy> proxy;
// Counts the shops made so far, so that each gets a database of its own (shop_1, shop_2 and so on)
// and no case reads rows another has left.
int databases = 0;

// A shop database on the scratch server holding article 7 (可乐, 2.50), a till's program folder
// whose Config.ini names it through the proxy, and a side connection on the server's own socket.
class ProxiedShop {
public:
    // Qt keeps its connections in one table for the whole process, keyed by name, so the side
    // connection gets a UUID for a name and two shops cannot replace each other's.
    ProxiedShop() : m_database(QStringLiteral("shop_%1").arg(++databases)), m_side(QUuid::createUuid().toString()) {
        const QString direct = server->createDatabase(m_database);
        if (direct.isEmpty())
            qFatal("cannot create a database on the scratch server");
        // The tables are made over the address the server gave, not through the proxy, so this
        // work does not add to the proxy's connection count.
        Store::createEmpty(direct);
        // At 2.50 apiece, one scan of article 7 shows 2.50 and two show 5.00. The cases below rely
        // on these totals.
        exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (7, '可乐', 2.5)"));
        writeConfig();
    }
    // Config.ini of a till's program folder, by default the shop's own, naming the database.
    void writeConfig(const QString& moreLines = QString(), const QString& folder = QString()) {
        // moreLines lands at the end of the one section, 系统设置, so a caller passes plain key lines,
        // each closed by \r\n. The URI carries the proxy's port, so any program reading this file
        // can be cut off or stalled.
        const QString config = QStringLiteral("[系统设置]\r\n数据库路径=") + proxiedUri() +
                               QStringLiteral("\r\n商店名称=小店\r\n附言=谢谢\r\n") + moreLines;
        writeFile((folder.isEmpty() ? m_folder.path() : folder) + QStringLiteral("/Config.ini"), gbk(config));
    }
    // Qt wants no QSqlDatabase object left on a connection that is removed. rows() keeps its copy
    // in a local variable, so none is left here.
    ~ProxiedShop() { QSqlDatabase::removeDatabase(m_side); }

    QString folder() const { return m_folder.path(); }
    QString database() const { return m_database; }
    // connect_timeout is in seconds and bounds an attempt to connect, so a server that does not
    // answer costs the till about two seconds for each attempt.
    QString proxiedUri() const {
        return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2?connect_timeout=2")
            .arg(proxy->port())
            .arg(m_database);
    }
    // The server as the till's messages name it, host and port without the database. The failure
    // at start-up is different: it shows the whole URI.
    static QString serverName() { return QStringLiteral("127.0.0.1:%1").arg(proxy->port()); }

    // Runs the statement on the server's own socket, past the proxy. It therefore shows what the
    // server really holds, even while the till's connection is cut or stalled.
    QList<QVariantList> rows(const QString& sql) {
        // The false keeps Qt from opening the connection during the lookup, since the settings
        // below have to be in place first. The first call registers the connection, later ones
        // find it by name.
        QSqlDatabase db = QSqlDatabase::contains(m_side) ? QSqlDatabase::database(m_side, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_side);
        // The PostgreSQL client library takes a host name that starts with a slash as the folder
        // of a Unix socket.
        db.setHostName(server->socketFolder());
        db.setUserName(QStringLiteral("postgres"));
        db.setDatabaseName(m_database);
        if (!db.open())
            qFatal("side connection: %s", qPrintable(db.lastError().text()));
        const QList<QVariantList> out = queryRows(db, sql);
        // A new connection each time, so that one outlives the server's restart.
        db.close();
        return out;
    }
    void exec(const QString& sql) { rows(sql); }
    // Gives the first column of the first row, or an invalid QVariant when there is no row. An
    // invalid one turns into 0 with toInt(), so the checks use count(*), which returns a row in
    // any case.
    QVariant value(const QString& sql) {
        const QList<QVariantList> found = rows(sql);
        return found.isEmpty() ? QVariant() : found.first().value(0);
    }

private:
    QString m_database;
    QString m_side;
    QTemporaryDir m_folder;
};

// A till started on the shop's folder, its controls and what it showed.
struct Till {
    // The receipts go to the recording printer, or to the one given; questions at start-up are
    // answered in turn.
    explicit Till(const QString& folder, LinePrinter* printer = nullptr, const QList<bool>& answers = {})
        : platform{seams.dialogs, printer ? *printer : seams.printer, seams.clock, seams.launcher, seams.exit} {
        // The answers have to be in place before start(), which may already ask about a sale left
        // from an earlier run.
        seams.dialogs.yesNoAnswers = answers;
        seams.printer.spoolPath = folder + QStringLiteral("/spool");
        program = std::make_unique<Program>(platform, folder);
        started = program->start();
        // A till that did not start has no controls here and ui stays null, so a case checks
        // started before it calls scan() or settle().
        if (started)
            ui = std::make_unique<TerminalControls>(program->main());
    }
    // keyClick() delivers the key at once, so the call returns when the till has dealt with the
    // scan, including a reconnect or an error message on the way.
    void scan(const QString& number) {
        ui->Text1->setText(number);
        QTest::keyClick(ui->Text1, Qt::Key_Return);
    }
    // click() runs the whole settlement before it returns. A fault must therefore be armed
    // beforehand, or be set off from inside it through the printer's delivered hook.
    void settle(const QString& cash) {
        ui->Text2->setText(cash);
        ui->Command1->click();
    }
    // A hidden status line counts as empty, so text left in the label from before does not pass
    // for something the cashier sees.
    QString statusLine() const {
        return control<QLabel>(program->main(), "statusLine")->isVisible()
                   ? control<QLabel>(program->main(), "statusLine")->text()
                   : QString();
    }
    // Joined in the order shown, so startsWith() looks at the first message and endsWith() at the
    // last.
    QString messages() const { return seams.dialogs.messageTexts().join(u'\n'); }

    // The order of these members matters: platform is built from seams, program from platform, and
    // ui from the program's window. They are destroyed the other way round, so each goes before
    // what it was built on.
    RecordingPlatform seams;
    Platform platform;
    std::unique_ptr<Program> program;
    std::unique_ptr<TerminalControls> ui;
    bool started = false;
};

// The first two leave a server that can be reached again at once, so the next scan has to succeed.
// With the other two it cannot be reached or does not answer, and the scan has to name it.
enum class Fault { ServerRestarted, ConnectionCut, ServerDown, Stalled };

// Looks at the terminal window every 50 ms while a settlement waits: the status line, the busy
// cursor, and whether the window still paints when asked to.
class WaitWatch final : public QObject {
public:
    // Timer and paint events arrive only while the GUI thread handles events. A settlement that
    // blocked the thread would leave both counters at zero, which is what the case checks for.
    explicit WaitWatch(QMainWindow& window) : m_window(window) {
        window.centralWidget()->installEventFilter(this);
        m_look.setInterval(50);
        connect(&m_look, &QTimer::timeout, this, [this] {
            const QLabel* line = control<QLabel>(m_window, "statusLine");
            // Each text is kept once, in the order of first appearance, so a line standing for
            // seconds gives one entry.
            if (line->isVisible() && !statusTexts.contains(line->text()))
                statusTexts.append(line->text());
            // overrideCursor() is null when no cursor is set, hence the test before its shape is
            // read.
            if (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
                busyLooks++;
            // update() merely queues a paint. It reaches eventFilter() if the waiting code lets
            // events through, so a counted paint shows that the window was still alive.
            m_window.centralWidget()->update();
        });
        m_look.start();
    }
    // Paints count from the first look that found the busy cursor, so the painting done before the
    // wait does not.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && busyLooks > 0)
            ++paintsWhileBusy;
        // False passes the event on, so the widget really paints and the watch does not change
        // what it measures.
        return false;
    }

    QStringList statusTexts;
    int busyLooks = 0;
    int paintsWhileBusy = 0;

private:
    QMainWindow& m_window;
    QTimer m_look;
};

// Where the proxy breaks a connection: at the piece holding text, before it is passed on or after
// it so that the answer is lost, and by a cut or a stall. The settlement cases take an empty text
// as a plain cut at once.
struct Break {
    QByteArray text;
    TcpProxy::When when = TcpProxy::When::Before;
    TcpProxy::Then then = TcpProxy::Then::Cut;
};

} // namespace

// The macro specialises a Qt template, which cannot be done inside the unnamed namespace, so that
// one is closed before it and opened again after it. It lets a Break stand in a test's data
// column.
Q_DECLARE_METATYPE(Break)

namespace {

// The options of this process's TCP connections to the proxy by their descriptors: keepalive on,
// its idle time, its interval and probe count, and the user timeout, in that order.
QMap<int, QList<int>> socketOptionsTowardsTheProxy() {
    // Linux lists a process's open descriptors as numbered entries in /proc/self/fd. This finds
    // the store's socket without asking the database driver for it.
    QMap<int, QList<int>> found;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return found;
    while (const dirent* entry = readdir(fds)) {
        bool number = false;
        // The entries "." and ".." are not numbers and are passed over by the check below.
        const int fd = QByteArray(entry->d_name).toInt(&number);
        // getpeername() fails for files, pipes and sockets without a peer, and the family check
        // drops Unix sockets. The accepting end of a connection has the client's port as its peer,
        // so just the connecting end matches the proxy's port.
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (!number || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != proxy->port())
            continue;
        QList<int> options;
        // The order here is the order of the expected lists in the data, such as 1, 5, 2, 3,
        // 10000.
        const std::pair<int, int> wanted[] = {{SOL_SOCKET, SO_KEEPALIVE},
                                              {IPPROTO_TCP, TCP_KEEPIDLE},
                                              {IPPROTO_TCP, TCP_KEEPINTVL},
                                              {IPPROTO_TCP, TCP_KEEPCNT},
                                              {IPPROTO_TCP, TCP_USER_TIMEOUT}};
        for (const auto& [level, name] : wanted) {
            // If getsockopt() fails the value stays at -1, which matches no expected option, so
            // the failure shows up in the comparison.
            int value = -1;
            socklen_t length = sizeof value;
            getsockopt(fd, level, name, &value, &length);
            options.append(value);
        }
        found.insert(fd, options);
    }
    closedir(fds);
    return found;
}

} // namespace

// Qt Test runs the slots in the order they are declared. A slot ending in _data fills the table
// for the one of the same name, and init() runs before each row of it.
class ServerFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void aScanAfterTheConnectionWentFindsTheArticleOrNamesTheServer_data();
    void aScanAfterTheConnectionWentFindsTheArticleOrNamesTheServer();
    void readsRunAgainAfterALostConnectionWritesOnlyWhenNothingBegun_data();
    void readsRunAgainAfterALostConnectionWritesOnlyWhenNothingBegun();
    void aSettlementCutOffLeavesNoMoneyWithoutItsReceipt_data();
    void aSettlementCutOffLeavesNoMoneyWithoutItsReceipt();
    void aSettlementWaitingOnAStalledServerKeepsItsWindowPainted_data();
    void aSettlementWaitingOnAStalledServerKeepsItsWindowPainted();
    void aNetworkPrintersSaleLeftBeingPrintedIsAskedAboutNotCups_data();
    void aNetworkPrintersSaleLeftBeingPrintedIsAskedAboutNotCups();
    void eightTillsSettlingWhileTheServerRestartsKeepTheBooksWithTheReceipts();
    void aTillStartingAsTheServerGoesNamesTheServer();
    void aConnectionNoticesAServerThatWentAway_data();
    void aConnectionNoticesAServerThatWentAway();
    void aStatementHeldUpOnTheServerEndsAtItsSessionsBound_data();
    void aStatementHeldUpOnTheServerEndsAtItsSessionsBound();
};

void ServerFaultsTest::initTestCase() {
    // A skip in initTestCase skips all the cases, so a machine without the driver or the server
    // reports no failures. cleanupTestCase copes with that, as resetting an empty pointer does
    // nothing.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        QSKIP("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)");
    server = std::make_unique<ScratchServer>();
    if (!server->unavailable().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL server for the tests: ") + server->unavailable()));
    // PostgreSQL names its socket file after the port, here its default 5432. The side connections
    // set no port and so reach the same file.
    proxy = std::make_unique<TcpProxy>(server->socketFolder() + QStringLiteral("/.s.PGSQL.5432"));
    // Set before any store is opened. Child processes inherit these values too, which is why the
    // case with eight tills takes them out again.
    qputenv("CORVANE_STATEMENT_TIMEOUT_MS", QByteArray::number(statementMs));
    qputenv("CORVANE_ANSWER_TIMEOUT_MS", QByteArray::number(answerMs));
}

void ServerFaultsTest::cleanupTestCase() {
    // The proxy forwards to the server's socket, so it goes first.
    proxy.reset();
    server.reset();
}

// Each case starts with the server up and the proxy forwarding, also after a case that failed.
void ServerFaultsTest::init() {
    // A case that fails between stopping the server and starting it again leaves it down for the
    // next one.
    if (!server->isRunning())
        QVERIFY(server->start());
    // resume() ends a stall left behind by an earlier case, and cut() then drops connections that
    // are still open.
    proxy->resume();
    proxy->cut();
}

void ServerFaultsTest::aScanAfterTheConnectionWentFindsTheArticleOrNamesTheServer_data() {
    // An empty message means that the second scan has to succeed. Otherwise it is the start of the
    // expected text, which the server's name follows.
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("the server restarted between two scans: the second finds the article")
        << Fault::ServerRestarted << QString();
    QTest::newRow("the connection was cut between two scans: the second finds the article")
        << Fault::ConnectionCut << QString();
    QTest::newRow("the server is down at the second scan: the server is named, the article is not missing")
        << Fault::ServerDown << QStringLiteral("数据库服务器无法连接: ");
    QTest::newRow("the server stalls at the second scan: the server is named once the bound has passed")
        << Fault::Stalled << QStringLiteral("数据库服务器没有响应: ");
}

// After a failed scan the number stays selected, the status line names the server until it is
// back, and the next scan counts up the line as the first did.
void ServerFaultsTest::aScanAfterTheConnectionWentFindsTheArticleOrNamesTheServer() {
    QFETCH(Fault, fault);
    QFETCH(QString, message);
    ProxiedShop shop;
    Till till(shop.folder());
    QVERIFY2(till.started, qPrintable(till.messages()));
    // This scan leaves the till with a working connection, so the fault hits one in use and not
    // the first connect.
    till.scan(QStringLiteral("7"));
    QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("2.50"));
    switch (fault) {
    case Fault::ServerRestarted:
        // Nothing tells the till about the restart. It finds its connection dead when the next
        // scan sends a statement.
        QVERIFY(server->stop());
        QVERIFY(server->start());
        break;
    case Fault::ConnectionCut:
        proxy->cut();
        break;
    case Fault::ServerDown:
        QVERIFY(server->stop());
        break;
    case Fault::Stalled:
        proxy->stall();
        break;
    }
    QElapsedTimer scanning;
    scanning.start();
    // The scan returns after all waiting and reconnecting, so the time measured covers everything
    // the cashier would wait for.
    till.scan(QStringLiteral("7"));
    const qint64 scanned = scanning.elapsed();
    QVERIFY(till.seams.exit.statuses.isEmpty());
    // A lost connection must not pass for an empty result: 此商品不存在 would tell the cashier that the
    // shop does not have the article.
    QVERIFY2(!till.messages().contains(QStringLiteral("此商品不存在")), qPrintable(till.messages()));
    // When the server can be reached again the cashier must notice nothing: no dialog, and 2 ×
    // 2.50 = 5.00 as the total.
    if (message.isEmpty()) {
        QVERIFY2(till.seams.dialogs.shown.isEmpty(), qPrintable(till.messages()));
        QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("5.00"));
        return;
    }
    QCOMPARE(till.seams.dialogs.messageTexts().size(), 1);
    QVERIFY2(till.messages().startsWith(message + ProxiedShop::serverName() + u'\n'), qPrintable(till.messages()));
    // The message says in words what the till was doing and does not show the SQL.
    QVERIFY2(till.messages().contains(QStringLiteral("读取商品")), qPrintable(till.messages()));
    QVERIFY2(!till.messages().contains(QStringLiteral("SELECT")), qPrintable(till.messages()));
    // Well within the ten seconds a shop's till takes at most with its own waits.
    QVERIFY2(scanned < 10000, qPrintable(QString::number(scanned)));
    // With the number selected, the next scan types over it. The total still at 2.50 shows that
    // the failed scan added nothing.
    QCOMPARE(till.ui->Text1->selectedText(), QStringLiteral("7"));
    QCOMPARE(till.statusLine(), message + ProxiedShop::serverName());
    QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("2.50"));
    // A stopped server has to be started here. For the stalled one the resume() below is enough,
    // and it does no harm in the other case.
    if (fault == Fault::ServerDown)
        QVERIFY(server->start());
    proxy->resume();
    till.scan(QStringLiteral("7"));
    // Still the one message from the failed scan, so the third raised none.
    QCOMPARE(till.seams.dialogs.messageTexts().size(), 1);
    QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("5.00"));
    // The status line may change a little after the scan has returned, so the check keeps trying
    // while events are handled.
    QTRY_COMPARE(till.statusLine(), QStringLiteral("数据库服务器已恢复连接: ") + ProxiedShop::serverName());
    // Three scans, one of them failed, leave a single line with a quantity of 2. A second row or a
    // 3 would mean that the failed scan had written something after all.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 商品编号, 数量 FROM 临时")), QList<QVariantList>({{7.0, 2}}));
}

void ServerFaultsTest::readsRunAgainAfterALostConnectionWritesOnlyWhenNothingBegun_data() {
    // An empty breakAt hits the first piece the operation sends. written is the number of rows the
    // server has to hold afterwards, whatever the store reported.
    QTest::addColumn<QByteArray>("breakAt");
    QTest::addColumn<int>("when");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("written");
    const int before = int(TcpProxy::When::Before);
    const int after = int(TcpProxy::When::After);
    QTest::newRow("a read cut before it reached the server runs again")
        << QByteArray() << before << QStringLiteral("read") << true << 0;
    QTest::newRow("a read whose answer was lost runs again")
        << QByteArray() << after << QStringLiteral("read") << true << 0;
    // For the store this row and the next look the same: a statement sent and no answer. The
    // server holds 0 rows in one and 1 in the other, so a repeat could write the line twice, and
    // the store has to report a failure in both.
    QTest::newRow("a write cut before it reached the server does not run again")
        << QByteArray() << before << QStringLiteral("write") << false << 0;
    QTest::newRow("a write whose answer was lost does not run again: it was written once")
        << QByteArray() << after << QStringLiteral("write") << false << 1;
    // While BEGIN is unanswered no statement of the transaction has been sent. Running it all
    // again cannot write twice, and exactly one row is expected.
    QTest::newRow("a transaction cut at its BEGIN runs again")
        << QByteArray("BEGIN") << before << QStringLiteral("transaction") << true << 1;
    QTest::newRow("a transaction whose BEGIN lost its answer runs again")
        << QByteArray("BEGIN") << after << QStringLiteral("transaction") << true << 1;
    // The server rolls back an open transaction when its connection goes, which leaves 0 rows. If
    // just the answer to COMMIT is lost, the row is there. The store cannot tell these apart, so
    // it does not repeat.
    QTest::newRow("a transaction cut at its COMMIT does not run again: nothing was written")
        << QByteArray("COMMIT") << before << QStringLiteral("transaction") << false << 0;
    QTest::newRow("a transaction whose COMMIT lost its answer does not run again: it was written once")
        << QByteArray("COMMIT") << after << QStringLiteral("transaction") << false << 1;
}

// The store on its own through the proxy, broken at the operation's first piece or at a
// transaction's BEGIN or COMMIT. What was written is counted on the server.
void ServerFaultsTest::readsRunAgainAfterALostConnectionWritesOnlyWhenNothingBegun() {
    QFETCH(QByteArray, breakAt);
    QFETCH(int, when);
    QFETCH(QString, operation);
    QFETCH(bool, succeeds);
    QFETCH(int, written);
    ProxiedShop shop;
    Store store;
    // Opened before the break is armed, as an empty breakAt would otherwise hit the connecting
    // itself.
    store.open(shop.proxiedUri(), Store::Access::ReadWrite, ServerWaits::till());
    // Taken with the store connected. A success later has to show exactly one connection more, a
    // single reconnect.
    const int connections = proxy->connections();
    proxy->breakAt(breakAt, TcpProxy::When(when), TcpProxy::Then::Cut);
    QString failure;
    // Only ServerUnreachable counts as the expected failure. Any other exception leaves the
    // function and fails the case.
    try {
        if (operation == QStringLiteral("read"))
            QCOMPARE(store.findArticle(7)->name, QStringLiteral("可乐"));
        else if (operation == QStringLiteral("write"))
            store.insertPendingLine(7, QStringLiteral("Default"));
        else
            store.addTakings(QStringLiteral("20260105"), 2.5);
    } catch (const ServerUnreachable& unreachable) {
        failure = unreachable.message();
    }
    // Without this a case could pass because the break was never reached.
    QVERIFY(proxy->broken());
    QCOMPARE(failure.isEmpty(), succeeds);
    if (!succeeds) {
        // Two names are enough, since no row of the table expects a read to fail.
        const QString named =
            operation == QStringLiteral("write") ? QStringLiteral("加入待结算商品") : QStringLiteral("记录当日销售额");
        QVERIFY2(failure.startsWith(QStringLiteral("数据库服务器无法连接: ") + ProxiedShop::serverName() + u'\n' +
                                    named + QStringLiteral(": ")),
                 qPrintable(failure));
    } else {
        QCOMPARE(proxy->connections(), connections + 1);
    }
    // Counted over the side connection, so the store's own view of what happened plays no part.
    const QString count = operation == QStringLiteral("transaction") ? QStringLiteral("SELECT count(*) FROM 业绩")
                                                                     : QStringLiteral("SELECT count(*) FROM 临时");
    QCOMPARE(shop.value(count).toInt(), written);
    // The next operation reconnects: nothing of the store was left on the dead connection.
    QCOMPARE(store.findArticle(7)->name, QStringLiteral("可乐"));
}

void ServerFaultsTest::aSettlementCutOffLeavesNoMoneyWithoutItsReceipt_data() {
    // sales holds the rows of 销售单 expected at the end, each as number, state and note.
    QTest::addColumn<Break>("fault");
    QTest::addColumn<bool>("afterTheReceipt");
    QTest::addColumn<QList<QVariantList>>("sales");
    const QString settled = QStringLiteral("已结算");
    const QString reconnected = QStringLiteral("与数据库服务器的连接中断后重新连接结算");
    const QVariant none = QString();
    // The cut ends the numbering's transaction before it commits, so the number is not used up and
    // the second try gets 1 again.
    QTest::newRow("cut inside the numbering: no receipt, the sale is settled at the second try")
        << Break{"pg_advisory_xact_lock", TcpProxy::When::Before} << false << QList<QVariantList>{{1, settled, none}};
    // Here number 1 was committed though the till saw a failure. The second try marks that record
    // as void and settles the sale under number 2.
    QTest::newRow("the numbering committed and its answer lost: no receipt, that record is dropped at the second try")
        << Break{"COMMIT", TcpProxy::When::After} << false
        << QList<QVariantList>{{1, QStringLiteral("已作废"),
                                QStringLiteral("作废: 记录销售单时与数据库服务器的连接中断, 小票没有打印")},
                               {2, settled, none}};
    // The connection goes between the numbering and the settlement's own transaction. The
    // settlement starts on a new connection, so the record carries no note, unlike after a cut at
    // the commit.
    QTest::newRow("cut as the receipt came out: the settlement reconnects first")
        << Break{} << true << QList<QVariantList>{{1, settled, none}};
    QTest::newRow("cut at the settlement's commit: settled after reconnecting")
        << Break{"COMMIT", TcpProxy::When::Before} << true << QList<QVariantList>{{1, settled, reconnected}};
    // The settlement is already on the server when the till reconnects. It must find that out and
    // not add the takings again, so there is one row of 2.5 and no note.
    QTest::newRow("the settlement committed and its answer lost: settled once")
        << Break{"COMMIT", TcpProxy::When::After} << true << QList<QVariantList>{{1, settled, none}};
    QTest::newRow("the settlement's commit stalled: given up after the bound, settled after reconnecting")
        << Break{"COMMIT", TcpProxy::When::Before, TcpProxy::Then::Stall} << true
        << QList<QVariantList>{{1, settled, reconnected}};
}

// One article of 2.50 paid with 10. Before the receipt, the cashier is told and settles again;
// after it, the till settles the printed sale itself. Either way one receipt, one settled sale
// and its takings once, and the till goes on.
void ServerFaultsTest::aSettlementCutOffLeavesNoMoneyWithoutItsReceipt() {
    QFETCH(Break, fault);
    QFETCH(bool, afterTheReceipt);
    QFETCH(QList<QVariantList>, sales);
    // Twenty seconds leave room for a stalled commit, which costs the 3 s wait for an answer
    // before the till can reconnect.
    qputenv("CORVANE_SETTLE_RETRY_MS", "20000");
    // Takes the variable out again even when a failed check returns early, so later cases run with
    // the default.
    const auto retryAsShops = qScopeGuard([] { qunsetenv("CORVANE_SETTLE_RETRY_MS"); });
    ProxiedShop shop;
    Till till(shop.folder());
    QVERIFY2(till.started, qPrintable(till.messages()));
    till.scan(QStringLiteral("7"));
    const auto breakNow = [&] {
        if (fault.text.isEmpty())
            proxy->cut();
        else
            proxy->breakAt(fault.text, fault.when, fault.then);
    };
    // Armed from the printer's hook, the break misses the numbering's COMMIT, which comes before
    // the receipt. The next COMMIT, the settlement's, is the one it hits.
    if (afterTheReceipt)
        till.seams.printer.delivered = breakNow;
    else
        breakNow();
    till.settle(QStringLiteral("10"));
    // A plain cut takes effect at once and leaves nothing to be reached, so just the armed breaks
    // are checked.
    QVERIFY(proxy->broken() || fault.text.isEmpty());
    QVERIFY(till.seams.exit.statuses.isEmpty());
    // Until the receipt is printed nothing may count: no document, no takings, and the article
    // still on the screen for another try.
    if (!afterTheReceipt) {
        QVERIFY(till.seams.printer.documents.isEmpty());
        QCOMPARE(till.seams.dialogs.messageTexts().size(), 1);
        QVERIFY2(till.messages().startsWith(QStringLiteral("数据库服务器无法连接: ") + ProxiedShop::serverName() +
                                            QStringLiteral("\n记录销售单: ")),
                 qPrintable(till.messages()));
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
        QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("2.50"));
        // Cleared so that the check of the messages below sees those of the second try alone.
        till.seams.dialogs.clear();
        till.settle(QStringLiteral("10"));
    }
    QCOMPARE(till.seams.printer.documents.size(), 1);
    // 10.00 paid for 2.50 gives 7.50 in change. This has to be the one message, so a reconnect
    // after the receipt goes on without a dialog.
    QCOMPARE(till.seams.dialogs.messageTexts(), QStringList{QStringLiteral("请找零7.50元!")});
    // The job name carries the number of the sale that was settled in the end: 2 where the first
    // record was voided, 1 in the other rows.
    QCOMPARE(till.seams.printer.documents.first().jobName,
             QStringLiteral("Corvane 销售单 %1 ").arg(sales.last().first().toInt()) +
                 till.seams.clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The journal, the takings, the pending lines and the screen are checked together, since a
    // sale settled halfway would show in one of them and not in the others.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态, 说明 FROM 销售单 ORDER BY 单号")), sales);
    QCOMPARE(shop.rows(QStringLiteral("SELECT 销售额 FROM 业绩")), QList<QVariantList>{{2.5}});
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
    QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("0.00"));
}

void ServerFaultsTest::aSettlementWaitingOnAStalledServerKeepsItsWindowPainted_data() {
    // waitingFor is the start of a status text that has to appear during the wait.
    QTest::addColumn<bool>("atTheCommit");
    QTest::addColumn<QString>("waitingFor");
    QTest::newRow("a stall before the receipt: the sale is kept, the server named")
        << false << QStringLiteral("正在等待数据库服务器 (读取待结算商品)…");
    QTest::newRow("a stall at the settlement's commit: the printed sale is settled after reconnecting")
        << true << QStringLiteral("小票已打印, 正在重新连接数据库服务器, 以记录销售单 1");
}

// The stall outlasts the till's wait for an answer, as a 30 s one does.
void ServerFaultsTest::aSettlementWaitingOnAStalledServerKeepsItsWindowPainted() {
    QFETCH(bool, atTheCommit);
    QFETCH(QString, waitingFor);
    qputenv("CORVANE_SETTLE_RETRY_MS", "20000");
    const auto retryAsShops = qScopeGuard([] { qunsetenv("CORVANE_SETTLE_RETRY_MS"); });
    ProxiedShop shop;
    Till till(shop.folder());
    QVERIFY2(till.started, qPrintable(till.messages()));
    till.scan(QStringLiteral("7"));
    // Armed by the printer's hook, so the numbering goes through and the stall meets the
    // settlement's COMMIT. In the other case the stall begins at once and the settlement's first
    // read runs into it.
    if (atTheCommit)
        till.seams.printer.delivered = [] { proxy->breakAt("COMMIT", TcpProxy::When::Before, TcpProxy::Then::Stall); };
    else
        proxy->stall();
    // Created after the scan, so what it sees belongs to the settlement. Declared after the till,
    // it is destroyed before the window it refers to.
    WaitWatch watch(till.program->main());
    till.settle(QStringLiteral("10"));
    QVERIFY(till.seams.exit.statuses.isEmpty());
    QVERIFY2(watch.busyLooks > 0, qPrintable(watch.statusTexts.join(u'\n')));
    QVERIFY2(watch.paintsWhileBusy > 0, qPrintable(QString::number(watch.busyLooks)));
    QVERIFY2(std::any_of(watch.statusTexts.begin(), watch.statusTexts.end(),
                         [&](const QString& text) { return text.startsWith(waitingFor); }),
             qPrintable(watch.statusTexts.join(u'\n')));
    // The busy cursor has to be gone once the settlement is over, whether it succeeded or not.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    if (atTheCommit) {
        QCOMPARE(till.seams.dialogs.messageTexts(), QStringList{QStringLiteral("请找零7.50元!")});
        QCOMPARE(shop.rows(QStringLiteral("SELECT 状态 FROM 销售单")), QList<QVariantList>{{QStringLiteral("已结算")}});
        QCOMPARE(shop.rows(QStringLiteral("SELECT 销售额 FROM 业绩")), QList<QVariantList>{{2.5}});
        return;
    }
    // answerMs / 1000.0 is printed as 3, so the text ends in "3 秒内没有回答". That is the till's own
    // bound and not the server's 2 s.
    QCOMPARE(till.seams.dialogs.messageTexts(),
             QStringList{QStringLiteral("数据库服务器没有响应: ") + ProxiedShop::serverName() +
                         QStringLiteral("\n读取待结算商品: %1 秒内没有回答").arg(answerMs / 1000.0)});
    QVERIFY(till.seams.printer.documents.isEmpty());
    QCOMPARE(till.ui->TotMoney->text(), QStringLiteral("2.50"));
    // The sale is still there to be settled later, with its line in the list and its total. No
    // record exists either, as the stall came before the numbering.
    QCOMPARE(till.ui->bg->topLevelItemCount(), 1);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单")).toInt(), 0);
}

void ServerFaultsTest::aNetworkPrintersSaleLeftBeingPrintedIsAskedAboutNotCups_data() {
    QTest::addColumn<bool>("leftByTheTill");
    QTest::newRow("the server stayed away after the receipt: the till gave up and ended") << true;
    QTest::newRow("a sale that kept no printer of its own went to the one Config.ini names") << false;
}

// The receipt went to a network printer of the test's own; the print system the till would ask
// is a listener that only counts connections. The next start asks the cashier, and never it.
void ServerFaultsTest::aNetworkPrintersSaleLeftBeingPrintedIsAskedAboutNotCups() {
    QFETCH(bool, leftByTheTill);
    const std::unique_ptr<FakePrinter> networkPrinter = fakeNetworkPrinter(FakePrinter::Behaviour::Ready);
    const std::unique_ptr<FakePrinter> cups = fakeNetworkPrinter(FakePrinter::Behaviour::ClosesAtOnce);
    qputenv("CUPS_SERVER", cups->address().mid(QStringLiteral("tcp://").size()).toLatin1());
    // Kept short, since the server stays away in this case and the till has to use up the whole
    // window before it gives up.
    qputenv("CORVANE_SETTLE_RETRY_MS", "2000");
    const auto restore = qScopeGuard([] {
        qunsetenv("CUPS_SERVER");
        qunsetenv("CORVANE_SETTLE_RETRY_MS");
    });
    ProxiedShop shop;
    // The printer line goes into Config.ini before ShopPrinter and the tills are created on that
    // folder.
    shop.writeConfig(QStringLiteral("打印机=") + networkPrinter->address() + QStringLiteral("\r\n"));
    ShopPrinter printer(shop.folder());
    if (leftByTheTill) {
        // The till lives in this block alone and is gone before the next one starts, as after the
        // end of its process.
        Till till(shop.folder(), &printer);
        QVERIFY2(till.started, qPrintable(till.messages()));
        till.scan(QStringLiteral("7"));
        // The settlement's transaction, after the numbering's: the server is gone for good.
        proxy->breakAt("BEGIN", TcpProxy::When::Before, TcpProxy::Then::StallEverything, 2);
        till.settle(QStringLiteral("10"));
        // After the receipt the till cannot take the sale back. With the server gone it ends with
        // status 1 and leaves the record for the next start to decide.
        QCOMPARE(till.seams.exit.statuses, QList<int>{1});
        QVERIFY2(
            till.messages().endsWith(QStringLiteral("销售单 1 的小票已经打印, 销售额还没有记入; 下次启动时结算。")),
            qPrintable(till.messages()));
        QTRY_VERIFY(networkPrinter->finished());
        // Ends the stall and drops the old connections, so that the next till meets a server that
        // works.
        proxy->resume();
        proxy->cut();
    } else {
        // Writes by hand the record of an interrupted sale: one 可乐 at 2.50, 10 paid, 7.50 in
        // change. No printer is set in it, so the question later has to take the one from
        // Config.ini.
        SaleRecord sale;
        sale.time = QDateTime(QDate(2026, 1, 5), QTime(9, 5, 3));
        sale.dayKey = QStringLiteral("20260105");
        sale.operatorName = QStringLiteral("Default");
        sale.goodsTotal = 2.5;
        sale.cash = 10;
        sale.change = 7.5;
        sale.lines = {{7, QStringLiteral("可乐"), 1, 2.5}};
        Store store;
        store.open(shop.proxiedUri());
        // beginSale() gives the number, 1 in a new database. The sale is not settled here, so its
        // record stays in the state 打印中.
        QCOMPARE(store.beginSale(sale), 1);
    }
    // Both ways lead to the same state, a sale being printed and no takings for it. What follows
    // holds for either.
    QCOMPARE(shop.rows(QStringLiteral("SELECT 单号, 状态 FROM 销售单")),
             QList<QVariantList>({{1, QStringLiteral("打印中")}}));
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);

    // The one answer, true, confirms that the receipt came out, so the till settles the sale at
    // start-up.
    Till next(shop.folder(), &printer, {true});
    QVERIFY2(next.started, qPrintable(next.messages()));
    QCOMPARE(next.seams.dialogs.shown.size(), 1);
    QCOMPARE(next.seams.dialogs.shown.first().kind, RecordingDialogs::Shown::Kind::Question);
    QVERIFY2(next.seams.dialogs.shown.first().text.contains(QStringLiteral("打印机: ") + networkPrinter->address()),
             qPrintable(next.seams.dialogs.shown.first().text));
    // The note records that the cashier decided this, so the sale can be told from one settled in
    // the normal way.
    QCOMPARE(
        shop.rows(QStringLiteral("SELECT 状态, 说明 FROM 销售单")),
        QList<QVariantList>({{QStringLiteral("已结算"), QStringLiteral("程序中断后结算: 收银员确认小票已打印出来")}}));
    QCOMPARE(shop.rows(QStringLiteral("SELECT 销售额 FROM 业绩")), QList<QVariantList>{{2.5}});
    // A query to the print system would have left a finished connection or some bytes at this
    // listener.
    QVERIFY(!cups->finished());
    QVERIFY(cups->received().isEmpty());
}

// Eight till processes, each its own operator, settle one-unit sales of article 1 while the server
// restarts under them; a till that ended with a printed sale unsettled is started once more to
// decide it. Afterwards the receipts (the job names each till's printer spooled), the settled
// sales of the journal and the day's takings agree: every receipt's sale settled once, no other.
void ServerFaultsTest::eightTillsSettlingWhileTheServerRestartsKeepTheBooksWithTheReceipts() {
    // Together 8 × 25 = 200 sales. The restart must fall before they are all done, which is
    // checked further down.
    constexpr int tills = 8;
    constexpr int salesEach = 25;
    ProxiedShop shop;
    // With a unit price of 1, the takings in money equal the number of sales, and sums of doubles
    // stay exact.
    shop.exec(QStringLiteral("INSERT INTO 商品 (商品编号, 商品名, 单价) VALUES (1, '面包', 1)"));
    // The shop's own waits: the tests' short ones are for one till on an idle machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("CORVANE_STATEMENT_TIMEOUT_MS"));
    environment.remove(QStringLiteral("CORVANE_ANSWER_TIMEOUT_MS"));
    const QString till = QCoreApplication::applicationDirPath() + QStringLiteral("/settlingloop");
    // Declared before the processes, so the folders are still there when those are destroyed.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<int> settled(tills);
    for (int i = 0; i < tills; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        // Each till has its own folder and operator but the same database, so the eight share the
        // journal and the takings.
        shop.writeConfig(QStringLiteral("操作员=till-%1\r\n").arg(i + 1), folders.back()->path());
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // What a till writes to its error output goes into the test's own log, while its standard
        // output is kept for the counting below.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Adds up the lines a till prints for its settled sales. The count grows while the test
        // handles events, as it does in the wait below.
        connect(process.get(), &QProcess::readyReadStandardOutput, this, [&settled, i, process = process.get()] {
            settled[i] += int(process->readAllStandardOutput().count("settled\n"));
        });
        process->start(till, {folders.back()->path(), QStringLiteral("--sales"), QString::number(salesEach)});
        processes.push_back(std::move(process));
    }
    // Every till is selling when the server goes (one still starting would only be told so).
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(settled.begin(), settled.end(), [](int sales) { return sales >= 2; }), 60000);
    QVERIFY(server->stop());
    QVERIFY(server->start());
    // Compared with 200 further down: had all the sales been done by now, the restart would have
    // tested nothing.
    const int settledBeforeTheRestart = std::accumulate(settled.begin(), settled.end(), 0);
    for (size_t i = 0; i < processes.size(); ++i) {
        QVERIFY(processes[i]->waitForFinished(180000));
        QCOMPARE(processes[i]->exitStatus(), QProcess::NormalExit);
        // Exit code 0 needs nothing more. Any other means that the till ended early, perhaps with
        // a printed sale still open.
        if (processes[i]->exitCode() == 0)
            continue;
        QProcess decide;
        decide.setProcessEnvironment(environment);
        // Started on the same folder, so as the same operator, with no sales of its own. It just
        // decides what was left open.
        decide.start(till, {folders[i]->path(), QStringLiteral("--sales"), QStringLiteral("0")});
        QVERIFY(decide.waitForFinished(60000));
        QCOMPARE(decide.exitCode(), 0);
    }
    QVERIFY2(settledBeforeTheRestart < tills * salesEach, "the tills were done before the server restarted");
    // Kept as a list with its duplicates. A sale printed twice would appear twice and not match
    // the journal.
    QList<int> receipts;
    const QRegularExpression number(QStringLiteral("^Corvane 销售单 (\\d+) "));
    for (const auto& folder : folders) {
        for (const QString& job :
             QString::fromUtf8(fileBytes(folder->filePath(QStringLiteral("spool")))).split(u'\n')) {
            // Takes the number out of the job name, such as 12 from "Corvane 销售单 12 …". Lines that
            // do not match, like the empty piece after the last line break, are passed over.
            if (const QRegularExpressionMatch match = number.match(job); match.hasMatch())
                receipts.append(match.captured(1).toInt());
        }
    }
    std::sort(receipts.begin(), receipts.end());
    QList<int> settledSales;
    for (const QVariantList& row :
         shop.rows(QStringLiteral("SELECT 单号 FROM 销售单 WHERE 状态 = '已结算' ORDER BY 单号")))
        settledSales.append(row.first().toInt());
    // Sorted on both sides, so equal lists mean one receipt for each settled sale and no receipt
    // without one.
    QCOMPARE(receipts, settledSales);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 销售单 WHERE 状态 = '打印中'")).toInt(), 0);
    // coalesce turns the sum over no rows, which is NULL, into 0.
    const double journal =
        shop.value(QStringLiteral("SELECT coalesce(sum(合计), 0) FROM 销售单 WHERE 状态 = '已结算'")).toDouble();
    // The same total worked out from the sale's lines, quantity times price, to catch a sale whose
    // lines are missing or stored twice.
    const double receiptsTotal =
        shop.value(QStringLiteral(
                       "SELECT coalesce(sum(d.数量 * d.单价), 0) FROM 销售明细 d JOIN 销售单 s ON s.单号 = d.单号 "
                       "WHERE s.状态 = '已结算'"))
            .toDouble();
    QCOMPARE(shop.value(QStringLiteral("SELECT coalesce(sum(销售额), 0) FROM 业绩")).toDouble(), journal);
    QCOMPARE(receiptsTotal, journal);
    // A restart must not cost any sales: at least the 200 asked for have to be settled.
    QVERIFY(settledSales.size() >= tills * salesEach);
    QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 临时")).toInt(), 0);
}

// The connection is cut as the till checks the shop's tables at start-up: the server is named,
// the database is not called a foreign one.
void ServerFaultsTest::aTillStartingAsTheServerGoesNamesTheServer() {
    ProxiedShop shop;
    // LIMIT 0 is the piece of SQL by which the proxy recognises the check of the tables. It is
    // armed before the till exists, since the check runs during start().
    proxy->breakAt("LIMIT 0", TcpProxy::When::Before, TcpProxy::Then::Cut);
    Till till(shop.folder());
    QVERIFY(proxy->broken());
    QVERIFY(!till.started);
    QCOMPARE(till.seams.dialogs.messageTexts().size(), 1);
    // Before the till has started, the message gives the whole URI and not just host and port.
    QVERIFY2(till.messages().startsWith(QStringLiteral("无法连接数据库服务器: ") + shop.proxiedUri() + u'\n'),
             qPrintable(till.messages()));
    // A check that broke off says nothing about the tables, so the till must not take it for a
    // database that is not the shop's.
    QVERIFY2(!till.messages().contains(QStringLiteral("这不是本店的数据库")), qPrintable(till.messages()));
}

void ServerFaultsTest::aConnectionNoticesAServerThatWentAway_data() {
    QTest::addColumn<QString>("uriOptions");
    QTest::addColumn<QList<int>>("options");
    // Keepalive is on, the first probe goes out after 5 s of silence, more follow every 2 s, and
    // three without an answer are the limit. The last value is in milliseconds, 10 s for data that
    // is not acknowledged.
    QTest::newRow("keepalives every few seconds and ten seconds for unacknowledged data")
        << QString() << QList<int>{1, 5, 2, 3, 10000};
    // The URI sets the idle time and the user timeout. The interval of 2 s and the count of 3,
    // which it leaves out, stay as the till sets them.
    QTest::newRow("what the URI gives counts")
        << QStringLiteral("&keepalives_idle=30&tcp_user_timeout=3000") << QList<int>{1, 30, 2, 3, 3000};
}

// A peer that is gone without a word (a cable pulled, a machine off) is noticed by the
// connection's own socket: the options the kernel holds for it.
void ServerFaultsTest::aConnectionNoticesAServerThatWentAway() {
    QFETCH(QString, uriOptions);
    QFETCH(QList<int>, options);
    ProxiedShop shop;
    // Descriptors already connected to the proxy are taken out below, so what is left belongs to
    // the store opened here.
    const QList<int> before = socketOptionsTowardsTheProxy().keys();
    Store store;
    store.open(shop.proxiedUri() + uriOptions, Store::Access::ReadWrite, ServerWaits::till());
    QMap<int, QList<int>> opened = socketOptionsTowardsTheProxy();
    for (int fd : before)
        opened.remove(fd);
    // Also checks that opening a store makes exactly one connection.
    QCOMPARE(opened.values(), QList<QList<int>>{options});
}

void ServerFaultsTest::aStatementHeldUpOnTheServerEndsAtItsSessionsBound_data() {
    QTest::addColumn<bool>("tool");
    QTest::newRow("the till's statement is ended by the server after its few seconds, the server named") << false;
    QTest::newRow("a tool's statement waits for longer, for bulk work") << true;
}

// Another session holds 业绩 locked for 3.5 s, longer than the till's statement timeout (the
// tests' 2 s) and shorter than its wait for answers plus the lock's wait: a statement on it is
// ended by the server's statement_timeout for the till, and is answered once the lock goes for a
// tool. The connection stays good either way.
void ServerFaultsTest::aStatementHeldUpOnTheServerEndsAtItsSessionsBound() {
    QFETCH(bool, tool);
    ProxiedShop shop;
    Store store;
    // The waits are the only difference between the two rows, the same statement running under
    // either bound.
    store.open(shop.proxiedUri(), Store::Access::ReadWrite, tool ? ServerWaits::tools() : ServerWaits::till());
    const int connections = proxy->connections();
    const QString database = shop.database();
    // Written by the other thread and read here after join(), so it needs no lock.
    QString lockFailed;
    std::thread locker([&] {
        const QString name = QStringLiteral("locker");
        {
            // Qt lets a connection be used just in the thread that made it, so it is added, used
            // and removed in here.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(server->socketFolder());
            db.setUserName(QStringLiteral("postgres"));
            db.setDatabaseName(database);
            QSqlQuery query(db);
            // LOCK TABLE without a mode takes ACCESS EXCLUSIVE, which holds up any other statement
            // on 业绩. The lock lasts until the commit after the 3.5 s of sleep.
            if (!db.open() || !db.transaction() || !query.exec(QStringLiteral("LOCK TABLE 业绩")) ||
                !query.exec(QStringLiteral("SELECT pg_sleep(3.5)")) || !db.commit())
                lockFailed = db.lastError().text() + query.lastError().text();
        }
        // Comes after the inner block, so that db and query are gone when the connection is
        // removed.
        QSqlDatabase::removeDatabase(name);
    });
    // A failed check returns from the function early, and destroying a thread that was not joined
    // would end the whole program.
    auto joined = qScopeGuard([&] { locker.join(); });
    // Waits until the lock is really held. Otherwise the statement below could get in before it
    // and not be held up at all.
    QTRY_COMPARE_WITH_TIMEOUT(shop.value(QStringLiteral("SELECT count(*) FROM pg_locks WHERE granted AND relation = "
                                                        "'业绩'::regclass AND mode = 'AccessExclusiveLock'"))
                                  .toInt(),
                              1, 10000);
    QElapsedTimer waited;
    waited.start();
    QString failure;
    try {
        // The till's statement is ended by the server after 2 s, while the lock is still held. The
        // tool's waits until the lock goes and is then carried out.
        store.addTakings(QStringLiteral("20260105"), 2.5);
    } catch (const ServerUnreachable& unreachable) {
        failure = unreachable.message();
    }
    const qint64 elapsed = waited.elapsed();
    locker.join();
    // The thread has been joined above, and a second join() from the guard would throw.
    joined.dismiss();
    QCOMPARE(lockFailed, QString());
    if (tool) {
        QCOMPARE(failure, QString());
        // The wait went past the 2 s that end the till's statement, so the tool's bound really is
        // a longer one.
        QVERIFY2(elapsed > statementMs, qPrintable(QString::number(elapsed)));
        QCOMPARE(shop.rows(QStringLiteral("SELECT 销售额 FROM 业绩")), QList<QVariantList>{{2.5}});
    } else {
        // The server's own answer, not the till giving up on a silent one.
        QCOMPARE(failure, QStringLiteral("数据库服务器没有响应: ") + ProxiedShop::serverName() +
                              QStringLiteral("\n记录当日销售额: %1 秒内没有回答").arg(statementMs / 1000.0));
        // The statement was ended before it got the lock, so no takings may be there.
        QCOMPARE(shop.value(QStringLiteral("SELECT count(*) FROM 业绩")).toInt(), 0);
    }
    QCOMPARE(store.findArticle(7)->name, QStringLiteral("可乐"));
    // The same connection still serves the store after the timeout. A reconnect would have raised
    // the count.
    QCOMPARE(proxy->connections(), connections);
}

// Makes a main() with a QApplication, which the tills' windows need. The moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ServerFaultsTest)
#include "tst_serverfaults.moc"
