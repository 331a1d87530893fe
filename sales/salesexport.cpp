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

QByteArray salesCsv(const QList<SaleRecord>& sales) {
    QStringList named;
    for (const SaleRecord& sale : sales) {
        for (const TenderAmount& tender : sale.namedTenders) {
            if (sale.state == SaleState::Settled && !named.contains(tender.name))
                named.append(tender.name);
        }
    }
    const QStringList saleColumns =
        QStringList{QStringLiteral("合计"), QStringLiteral("优惠"), QStringLiteral("抹零"), QStringLiteral("应收"),
                    QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("刷卡")} +
        named + QStringList{QStringLiteral("找零")};
    QString text = row(QStringList{QStringLiteral("单号"), QStringLiteral("时间"), QStringLiteral("日期"),
                                   QStringLiteral("操作员"), QStringLiteral("行号"), QStringLiteral("商品编号"),
                                   QStringLiteral("商品名"), QStringLiteral("数量"), QStringLiteral("单价"),
                                   QStringLiteral("小计")} +
                       saleColumns);
    const QStringList notFirst(saleColumns.size(), QString());
    for (const SaleRecord& sale : sales) {
        if (sale.state != SaleState::Settled)
            continue;
        QStringList amounts{moneyText(sale.goodsTotal),  moneyText(sale.discount), moneyText(sale.roundOff),
                            moneyText(sale.amountDue()), moneyText(sale.cash),     moneyText(sale.cheque),
                            moneyText(sale.card)};
        for (const QString& name : named) {
            double amount = 0;
            for (const TenderAmount& tender : sale.namedTenders) {
                if (tender.name == name)
                    amount += tender.amount;
            }
            amounts << moneyText(amount);
        }
        amounts << moneyText(sale.change);
        for (qsizetype i = 0; i < sale.lines.size(); ++i) {
            const SaleLine& line = sale.lines.at(i);
            text += row(QStringList{QString::number(sale.number), sale.timeText, sale.dayKey, sale.operatorName,
                                    QString::number(i + 1), goodsNumberText(line.goodsNumber), line.name,
                                    goodsNumberText(line.quantity), moneyText(line.price), moneyText(line.subtotal())} +
                        (i == 0 ? amounts : notFirst));
        }
    }
    return byteOrderMark(MarkedEncoding::Utf8) + text.toUtf8();
}
