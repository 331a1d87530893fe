#include "terminal/pendingsale.h"

QString deletedArticleName() {
    return QStringLiteral("(商品已删除)");
}

PendingRow pendingRow(const PendingLine& line) {
    if (!line.article)
        return {line.number, line.quantity, deletedArticleName(), 0};
    return {line.number, line.quantity, line.article->name, line.article->price};
}
