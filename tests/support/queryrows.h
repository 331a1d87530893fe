#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of a statement on a test's side connection, each as a list of its values, the
// values bound in order; a statement that fails ends the test run with the database's message.
QList<QVariantList> queryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Rows as "a|b|c" texts, an empty value as NULL, so that a value of none shows.
QStringList rowTexts(const QList<QVariantList>& rows);

// The names of the tables of an SQLite file, sorted, read through a connection of its own;
// empty when the file cannot be read.
QStringList tablesOfFile(const QString& path);
