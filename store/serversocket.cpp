/*
 * Reaches the libpq connection beneath a Qt database and answers from its state. Each question
 * goes through serverHandle, which gives null for anything but a QPSQL database, and a null handle
 * counts as no server rather than as a lost one.
 */
#include "store/serversocket.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>

#include <libpq-fe.h>
#include <poll.h>

namespace sql {

namespace {

PGconn* serverHandle(const QSqlDatabase& db) {
    if (!db.isValid() || db.driverName() != QStringLiteral("QPSQL"))
        return nullptr;
    // The driver hands its pointer over inside a QVariant; constData is untyped, so the type name
    // is compared before the cast.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The timeout of 0 makes poll return at once. Hang-ups and errors count as readable too, since
// poll reports them unasked.
bool readable(int socket) {
    pollfd polled{socket, POLLIN, 0};
    return poll(&polled, 1, 0) > 0;
}

} // namespace

int serverSocket(const QSqlDatabase& db) {
    PGconn* connection = serverHandle(db);
    return connection && PQstatus(connection) == CONNECTION_OK ? PQsocket(connection) : -1;
}

bool serverHungUp(const QSqlDatabase& db) {
    PGconn* connection = serverHandle(db);
    // A connection already known to be bad counts as hung up; no server connection at all does
    // not.
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        return connection != nullptr;
    // A server that shuts down sends its reason first and closes then: read until the close is
    // seen or nothing more is there.
    for (int read = 0; read < 4 && readable(PQsocket(connection)); ++read) {
        if (!PQconsumeInput(connection) || PQstatus(connection) != CONNECTION_OK)
            return true;
    }
    return false;
}

bool serverConnectionBad(const QSqlDatabase& db) {
    PGconn* connection = serverHandle(db);
    return connection && PQstatus(connection) != CONNECTION_OK;
}

QString serverReason(const QSqlDatabase& db) {
    PGconn* connection = serverHandle(db);
    if (!connection)
        return {};
    QString reason = QString::fromUtf8(PQerrorMessage(connection)).section(u'\n', 0, 0).trimmed();
    for (const auto& severity : {QStringLiteral("ERROR:  "), QStringLiteral("FATAL:  ")})
        if (reason.startsWith(severity))
            reason.remove(0, severity.size());
    return reason;
}

} // namespace sql
