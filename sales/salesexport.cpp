#include "sales/salesexport.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/unicodebytes.h"

#include <QStringList>

namespace {

QString field(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString row(const QStringList& fields) {
    QStringList quoted;
    for (const QString& text : fields)
        quoted << field(text);
    return quoted.join(u',') + QStringLiteral("\r\n");
}

} // namespace

QByteArray salesCsv(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns) {
    QString text =
        row({QStringLiteral("单号"), QStringLiteral("时间"), QStringLiteral("日期"), QStringLiteral("操作员"),
             QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名"), QStringLiteral("数量"),
             QStringLiteral("单价"), QStringLiteral("小计"), QStringLiteral("退货号")});
    for (const SaleRecord& sale : sales) {
        if (sale.state != SaleState::Settled)
            continue;
        for (qsizetype i = 0; i < sale.lines.size(); ++i) {
            const SaleLine& line = sale.lines.at(i);
            text += row({QString::number(sale.number), sale.timeText, sale.dayKey, sale.operatorName,
                         QString::number(i + 1), goodsNumberText(line.goodsNumber), line.name,
                         goodsNumberText(line.quantity), moneyText(line.price), moneyText(line.subtotal()), QString()});
        }
    }
    for (const ReturnRecord& record : returns) {
        if (record.state != SaleState::Settled)
            continue;
        for (const ReturnLine& line : record.lines) {
            text += row({QString::number(record.saleNumber), record.timeText, record.dayKey, record.operatorName,
                         QString::number(line.saleLine), goodsNumberText(line.goodsNumber), line.name,
                         goodsNumberText(-line.quantity), moneyText(line.price), moneyText(-line.amount),
                         QString::number(record.number)});
        }
    }
    return byteOrderMark(MarkedEncoding::Utf8) + text.toUtf8();
}
