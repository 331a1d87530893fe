#pragma once

class QSqlDatabase;
class QString;

// What the store asks libpq itself about a server connection, beyond what Qt's driver says.
namespace sql {

// The connection's socket; -1 when it has none (not a server, not connected).
int serverSocket(const QSqlDatabase& db);
// True when the server has closed an idle connection (it restarted, or the network in between
// said so): what it sent is read without waiting, and libpq then knows the connection is gone.
// Checked before an operation, so that no statement is sent into a connection already dead.
bool serverHungUp(const QSqlDatabase& db);
// True when libpq knows the connection is gone (a failed statement found it so).
bool serverConnectionBad(const QSqlDatabase& db);
// libpq's last message on the connection, in one line.
QString serverReason(const QSqlDatabase& db);

} // namespace sql
