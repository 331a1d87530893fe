#include "store/connection.h"

#include "core/failure.h"
#include "core/programlog.h"
#include "store/serversocket.h"
#include "store/sqlsupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace sql {

namespace {

// What a shop database must have: the three tables with the columns the program uses.
const char* const requiredColumns[] = {
    "SELECT 商品编号, 商品名, 单价 FROM 商品 LIMIT 0",
    "SELECT 商品编号, 操作员, 数量 FROM 临时 LIMIT 0",
    "SELECT 日期, 销售额 FROM 业绩 LIMIT 0",
};

// libpq's own default, used when the URI gives none: a server that does not answer stops the
// start-up with a message, not for minutes.
constexpr int defaultConnectTimeoutS = 10;

// SQLite's result codes for a database that another connection holds locked.
bool isBusy(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    return code == QStringLiteral("5") || code == QStringLiteral("6");
}

// A server that ended the session (shutting down, restarting) or a connection that broke
// (SQLSTATE class 57P0 or 08, or libpq knowing it gone) says nothing about what the database holds.
bool serverWentAway(const QSqlDatabase& db, const QSqlError& error) {
    if (!error.driverText().startsWith(QStringLiteral("QPSQL")))
        return false;
    const QString code = error.nativeErrorCode();
    return code.startsWith(QStringLiteral("57P0")) || code.startsWith(QStringLiteral("08")) || serverConnectionBad(db);
}

// The tables the program uses must be there; the database is closed again when they are not.
void checkShopTables(QSqlDatabase& db, const QString& shown) {
    for (const char* check : requiredColumns) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromUtf8(check))) {
            const QSqlError error = query.lastError();
            const bool wentAway = serverWentAway(db, error);
            query = QSqlQuery();
            db.close();
            if (wentAway) {
                qCWarning(databaseLog).noquote() << QStringLiteral("无法连接数据库服务器:") << shown << error.text();
                throw Failure(QStringLiteral("无法连接数据库服务器: ") + shown + QStringLiteral("\n") +
                              reasonOf(error));
            }
            // A lock outlasting the busy timeout says nothing about what the file holds.
            const QString what =
                isBusy(error) ? QStringLiteral("数据库正被其他程序使用: ") : QStringLiteral("这不是本店的数据库: ");
            qCWarning(databaseLog).noquote() << what + shown << error.text();
            throw Failure(QStringLiteral("无法打开数据库, ") + what + shown + QStringLiteral("\n") + reasonOf(error));
        }
    }
}

QSqlDatabase openFile(const QString& connectionName, const QString& path, Store::Access access,
                      const ServerWaits& waits) {
    QFileInfo file(path);
    if (!file.exists())
        throw Failure(QStringLiteral("无法打开数据库, 文件不存在: ") + path);
    if (!file.isFile())
        throw Failure(QStringLiteral("无法打开数据库, 这不是文件: ") + path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    // mode=rw: a missing file is refused instead of being created empty. A lock another
    // connection holds is waited for as long as a server's statement waits: a till's few seconds,
    // a tool's minutes. The engine polls for it, and a till settling sale after sale holds it
    // most of the time, so a tool that gave up after a till's wait could find it taken at every
    // look and never write at all.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(waits.statementMs));
    db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       (access == Store::Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    if (!db.open())
        fail(QStringLiteral("无法打开数据库: ") + path, db.lastError());
    checkShopTables(db, path);
    // Every commit reaches the disk before the statement returns: takings are never lost.
    runText(db, QStringLiteral("PRAGMA synchronous = FULL"), QStringLiteral("设置数据库"));
    return db;
}

QString optionOf(const ServerAddress& address, const QString& key) {
    for (const auto& [name, value] : address.options)
        if (name == key)
            return value;
    return {};
}

int connectTimeoutOf(const ServerAddress& address) {
    bool given = false;
    const int seconds = optionOf(address, QStringLiteral("connect_timeout")).toInt(&given);
    // libpq takes 0 for no limit and anything below two seconds as two.
    return given && seconds > 0 ? std::max(seconds, 2) : defaultConnectTimeoutS;
}

} // namespace

QString serverName(const ServerAddress& address) {
    QString host = address.host;
    for (const auto& key : {QStringLiteral("host"), QStringLiteral("hostaddr")})
        if (host.isEmpty())
            host = optionOf(address, key);
    if (host.isEmpty() && !optionOf(address, QStringLiteral("service")).isEmpty())
        return QStringLiteral("service=") + optionOf(address, QStringLiteral("service"));
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    const QString port = address.port > 0 ? QString::number(address.port) : optionOf(address, QStringLiteral("port"));
    return port.isEmpty() ? host : host + u':' + port;
}

// Qt's driver takes the URI's parts one by one (handed the URI whole as the database name,
// libpq would look for a database of that name).
QSqlDatabase connectToServer(const QString& connectionName, const ServerAddress& address) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!db.isValid())
        throw Failure(QStringLiteral("无法打开数据库服务器: ") + address.uri +
                      QStringLiteral("\n没有 PostgreSQL 的 Qt 驱动 (libqt6sql6-psql)"));
    db.setHostName(address.host);
    db.setPort(address.port);
    db.setUserName(address.user);
    db.setDatabaseName(address.database);
    QStringList options;
    for (const auto& [key, value] : address.options)
        options << key + u'=' + quotedConnectionValue(value);
    // A network that goes away is noticed by the connection itself: keepalives on an idle one,
    // and data left unacknowledged for ten seconds on a busy one. What the URI gives counts.
    const QList<QPair<QString, QString>> defaults{
        {QStringLiteral("connect_timeout"), QString::number(defaultConnectTimeoutS)},
        {QStringLiteral("keepalives"), QStringLiteral("1")},
        {QStringLiteral("keepalives_idle"), QStringLiteral("5")},
        {QStringLiteral("keepalives_interval"), QStringLiteral("2")},
        {QStringLiteral("keepalives_count"), QStringLiteral("3")},
        {QStringLiteral("tcp_user_timeout"), QStringLiteral("10000")},
    };
    for (const auto& [key, value] : defaults)
        if (optionOf(address, key).isEmpty())
            options << key + u'=' + value;
    db.setConnectOptions(options.join(u';'));
    if (!db.open()) {
        qCWarning(databaseLog).noquote() << QStringLiteral("无法连接数据库服务器:") << address.uri
                                         << db.lastError().text();
        throw Failure(QStringLiteral("无法连接数据库服务器: ") + address.uri + QStringLiteral("\n") +
                      reasonOf(db.lastError()));
    }
    return db;
}

ShopConnection::ShopConnection(QString name) : m_name(std::move(name)) {}

ShopConnection::~ShopConnection() {
    if (QSqlDatabase::contains(m_name)) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
}

void ShopConnection::open(const QString& path, Store::Access access, const ServerWaits& waits) {
    m_access = access;
    m_waits = waits;
    if (!isServerUri(path)) {
        m_db = openFile(m_name, path, access, waits);
        m_dialect = &sql::dialect(Engine::Sqlite);
        m_opened = true;
        return;
    }
    m_address = parseServerUri(path);
    m_db = connectToServer(m_name, *m_address);
    m_dialect = &sql::dialect(Engine::Postgres);
    m_reconnectMs = connectTimeoutOf(*m_address) * 1000;
    RoundTripWatch::Armed armed = watchAnswers();
    try {
        checkShopTables(m_db, m_address->uri);
        applySessionSettings();
    } catch (const Failure&) {
        armed.pause();
        if (!armed.cut())
            throw;
        m_db.close();
        throw Failure(QStringLiteral("无法连接数据库服务器: ") + m_address->uri + QStringLiteral("\n") +
                      QStringLiteral("%1 秒内没有回答").arg(m_waits.answerMs / 1000.0));
    }
    m_opened = true;
}

void ShopConnection::applySessionSettings() {
    if (m_dialect->sessionSettings.isEmpty())
        return;
    QSqlQuery settings = prepared(m_db, m_dialect->sessionSettings, Walk::Any, QStringLiteral("设置数据库会话"));
    settings.bindValue(0, QString::number(m_waits.statementMs));
    // The till's transactions never wait on anyone between two statements.
    settings.bindValue(1, QString::number(2 * m_waits.answerMs));
    settings.bindValue(2, m_access == Store::Access::ReadOnly ? QStringLiteral("on") : QStringLiteral("off"));
    run(settings, QStringLiteral("设置数据库会话"));
}

ShopConnection::Hold::Hold(ShopConnection& connection) : m_connection(connection), m_lock(connection.m_mutex) {
    m_connection.m_holder.store(std::this_thread::get_id());
}

ShopConnection::Hold::~Hold() {
    m_connection.m_holder.store(std::thread::id());
}

bool ShopConnection::isLost() {
    if (!m_dialect->connectionCanBeLost)
        return false;
    if (!m_lost && serverHungUp(m_db)) {
        qCWarning(databaseLog).noquote() << QStringLiteral("数据库服务器断开了连接:") << serverName(*m_address)
                                         << serverReason(m_db);
        m_lost = true;
    }
    return m_lost;
}

void ShopConnection::reopen(const QString& operation) {
    m_db.close();
    QElapsedTimer waited;
    waited.start();
    std::chrono::milliseconds pause(100);
    QString reason;
    for (;;) {
        if (m_db.open()) {
            try {
                RoundTripWatch::Armed armed = watchAnswers();
                applySessionSettings();
                m_lost = false;
            } catch (const Failure& failure) {
                reason = failure.message().section(u'\n', 1);
                m_db.close();
            }
            if (!m_lost) {
                qCWarning(databaseLog).noquote() << QStringLiteral("已重新连接数据库服务器:") << serverName(*m_address);
                if (m_reconnected)
                    m_reconnected(serverName(*m_address));
                return;
            }
        } else {
            reason = reasonOf(m_db.lastError());
        }
        if (waited.elapsed() + pause.count() >= m_reconnectMs)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(1000));
    }
    qCWarning(databaseLog).noquote() << QStringLiteral("无法重新连接数据库服务器:") << serverName(*m_address)
                                     << m_db.lastError().text();
    throw ServerUnreachable(QStringLiteral("数据库服务器无法连接: ") + serverName(*m_address) + QStringLiteral("\n") +
                            operation + QStringLiteral(": ") + reason);
}

// The server ending the session says so first (SQLSTATE class 57P0: shut down, crashed, starting
// up; class 08: the connection) and closes it then; libpq may not have seen the close yet.
bool ShopConnection::lostWith(const Failure& failure) {
    if (!m_dialect->connectionCanBeLost)
        return false;
    const auto* failed = dynamic_cast<const StatementFailed*>(&failure);
    const bool sessionEnded = failed && (failed->code().startsWith(QStringLiteral("57P0")) ||
                                         failed->code().startsWith(QStringLiteral("08")));
    if (m_db.isOpen() && !serverConnectionBad(m_db) && !serverHungUp(m_db) && !sessionEnded)
        return false;
    if (!m_lost)
        qCWarning(databaseLog).noquote() << QStringLiteral("与数据库服务器的连接中断:") << serverName(*m_address)
                                         << serverReason(m_db);
    m_lost = true;
    return true;
}

QString ShopConnection::unreachableMessage(const QString& operation, int unansweredMs) const {
    const QString server = m_address ? serverName(*m_address) : QString();
    if (unansweredMs > 0)
        return QStringLiteral("数据库服务器没有响应: ") + server + QStringLiteral("\n") + operation +
               QStringLiteral(": %1 秒内没有回答").arg(unansweredMs / 1000.0);
    return QStringLiteral("数据库服务器无法连接: ") + server + QStringLiteral("\n") + operation + QStringLiteral(": ") +
           serverReason(m_db);
}

RoundTripWatch::Armed ShopConnection::watchAnswers() {
    const int socket = m_dialect->connectionCanBeLost ? serverSocket(m_db) : -1;
    return RoundTripWatch::Armed(&m_watch, socket, std::chrono::milliseconds(m_waits.answerMs));
}

} // namespace sql
