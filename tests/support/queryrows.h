#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The rows of a statement on a test's side connection, each as a list of its values, the
// values bound in order; a statement that fails ends the test run with the database's message.
QList<QVariantList> queryRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
