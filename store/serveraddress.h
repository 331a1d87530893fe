#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A shop database on a PostgreSQL server, named in 数据库路径 by a libpq connection URI:
// postgresql://user@host:port/dbname?option=value&… (or postgres://). The password is never
// part of it: it comes from ~/.pgpass, a service file or peer authentication.
struct ServerAddress {
    QString host;
    int port = -1;
    QString user;
    QString database;
    // The URI's query options (host=, sslmode=, service=, …) as libpq keywords and values.
    QList<QPair<QString, QString>> options;
    // The URI as written, for messages; it holds no password.
    QString uri;
};

// True when the text names a server rather than a database file.
bool isServerUri(const QString& text);

// A value of a libpq connection string (keyword='value'), quoted as libpq reads it.
QString quotedConnectionValue(const QString& value);

// Reads a server URI. Throws Failure for a URI with a password or one that cannot be read,
// naming the server (never the password) and the reason.
ServerAddress parseServerUri(const QString& text);
