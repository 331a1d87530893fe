/*
 * Joins prefix, reason and printer; an empty printer leaves no trailing space.
 */
#include "printing/printerfailure.h"

QString printerFailure(const QString& reason, const QString& printer) {
    return QStringLiteral("打印失败: ") + reason + (printer.isEmpty() ? QString() : QStringLiteral(" ") + printer);
}
