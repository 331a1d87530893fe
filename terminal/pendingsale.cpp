#include "terminal/pendingsale.h"

#include "core/datekeys.h"
#include "platform/clock.h"
#include "settings/configkeys.h"

QString deletedArticleName() {
    return QStringLiteral("(商品已删除)");
}

PendingRow pendingRow(const PendingLine& line) {
    if (!line.article) {
        std::optional<Weighing> nothing = line.weighing;
        if (nothing)
            nothing->amount = 0;
        return {line.number, line.quantity, deletedArticleName(), 0, nothing};
    }
    return {line.number, line.quantity, line.article->name, line.article->price, line.weighing};
}

SaleRecord receiptSale(Store& conn, const Clock& clock, const QString& folder, const QString& operatorName,
                       const Tender& tender) {
    SaleRecord sale;
    sale.shopName = readConfig(ConfigKey::ShopName, folder);
    const QDateTime now = clock.now();
    sale.time = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    sale.dayKey = dayKey(now.date());
    sale.operatorName = operatorName;
    for (const PendingLine& line : conn.pendingLines(operatorName)) {
        const PendingRow row = pendingRow(line);
        sale.lines.append({row.number, row.name, row.quantity, row.price, row.weighing});
        sale.goodsTotal += row.subtotal();
    }
    sale.cash = std::max(tender.cash, 0.0);
    sale.cheque = std::max(tender.cheque, 0.0);
    sale.card = std::max(tender.card, 0.0);
    sale.change = tender.total() - sale.goodsTotal;
    sale.note = readConfig(ConfigKey::FooterNote, folder);
    return sale;
}
