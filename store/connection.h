#pragma once

#include "core/failure.h"
#include "store/engine.h"
#include "store/roundtripwatch.h"
#include "store/serveraddress.h"
#include "store/store.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sql {

// The store's one connection to the shop database, the one place where it is reached. A file's
// connection stays open for the whole run. A server's can be lost (the server restarted, the
// network cut off, no answer within the bound): it is then closed, and opened again at the next
// operation, trying with a short back-off for up to the connect timeout.
class ShopConnection {
public:
    explicit ShopConnection(QString name);
    ~ShopConnection();
    ShopConnection(const ShopConnection&) = delete;
    ShopConnection& operator=(const ShopConnection&) = delete;

    // Opens the file or the server database at path. Refuses (Failure, naming the file or the
    // server and the reason) a path that names no file, a folder, a server that cannot be
    // reached, or a database without the shop's tables, and then creates and changes nothing.
    void open(const QString& path, Store::Access access, const ServerWaits& waits);
    bool isOpen() const { return m_opened; }
    QSqlDatabase db() const { return m_db; }
    const Dialect& dialect() const { return *m_dialect; }

    // Called from the thread that reopened a lost connection, with the server's name.
    void setReconnected(std::function<void(const QString&)> reconnected) { m_reconnected = std::move(reconnected); }

    // One operation at a time holds the connection, on whichever thread runs it.
    class Hold {
    public:
        explicit Hold(ShopConnection& connection);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ShopConnection& m_connection;
        std::unique_lock<std::recursive_mutex> m_lock;
    };
    // True inside an operation that this thread holds: a nested call belongs to it.
    bool heldByThisThread() const { return m_holder.load() == std::this_thread::get_id(); }

    // Before an operation: true when the connection was lost, or the server has closed it
    // meanwhile; the statements prepared on it are then to be dropped before it is reopened.
    bool isLost();
    // Opens a lost connection again, trying with a short back-off for up to the connect timeout.
    // Throws ServerUnreachable, naming the server and the operation, when the server cannot be
    // reached.
    void reopen(const QString& operation);
    // After a failure: true when it was the connection that failed, which is then reopened at
    // the next operation.
    bool lostWith(const Failure& failure);
    // The message of an operation that lost its connection, or got no answer within unansweredMs.
    QString unreachableMessage(const QString& operation, int unansweredMs = 0) const;
    const ServerWaits& waits() const { return m_waits; }

    // Arms the watch on the server's answers for one operation; none on a file.
    RoundTripWatch::Armed watchAnswers();

private:
    void applySessionSettings();

    QString m_name;
    QSqlDatabase m_db;
    const Dialect* m_dialect = &sql::dialect(Engine::Sqlite);
    std::optional<ServerAddress> m_address;
    Store::Access m_access = Store::Access::ReadWrite;
    ServerWaits m_waits;
    bool m_opened = false;
    bool m_lost = false;
    int m_reconnectMs = 0;
    std::function<void(const QString&)> m_reconnected;
    RoundTripWatch m_watch;
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_holder;
};

// A connection of its own to a server, under connectionName; Failure names the server and the
// reason when it cannot be opened.
QSqlDatabase connectToServer(const QString& connectionName, const ServerAddress& address);

// The server's name as messages give it: host and port, the socket folder, or the service.
QString serverName(const ServerAddress& address);

} // namespace sql
