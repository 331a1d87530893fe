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

// The named tenders of the sales and returns exported, in the order first met: a column each.
QStringList namedTendersOf(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns) {
    QStringList named;
    const auto meet = [&](const QList<TenderAmount>& tenders) {
        for (const TenderAmount& tender : tenders) {
            if (isNamedTender(tender.name) && !named.contains(tender.name))
                named.append(tender.name);
        }
    };
    for (const SaleRecord& sale : sales) {
        if (sale.state == SaleState::Settled)
            meet(sale.tenders());
    }
    for (const ReturnRecord& record : returns) {
        if (record.state == SaleState::Settled)
            meet(record.refunds());
    }
    return named;
}

// The amounts of the tenders, cash, cheque, card and then the named columns, each multiplied by sign.
QStringList tenderFields(const QList<TenderAmount>& tenders, const QStringList& named, double sign) {
    QStringList columns{QString::fromUtf16(cashTenderName), QString::fromUtf16(chequeTenderName),
                        QString::fromUtf16(cardTenderName)};
    columns << named;
    QStringList fields;
    for (const QString& column : columns) {
        double amount = 0;
        for (const TenderAmount& tender : tenders) {
            if (tender.name == column)
                amount += tender.amount;
        }
        fields << moneyText(sign * amount);
    }
    return fields;
}

} // namespace

QByteArray salesCsv(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns) {
    const QStringList named = namedTendersOf(sales, returns);
    const QStringList amountColumns =
        QStringList{QStringLiteral("合计"), QStringLiteral("优惠"), QStringLiteral("抹零"), QStringLiteral("应收"),
                    QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("刷卡")} +
        named + QStringList{QStringLiteral("找零")};
    const QStringList notFirst(amountColumns.size(), QString());
    QString text = row(QStringList{QStringLiteral("单号"), QStringLiteral("时间"), QStringLiteral("日期"),
                                   QStringLiteral("操作员"), QStringLiteral("行号"), QStringLiteral("商品编号"),
                                   QStringLiteral("商品名"), QStringLiteral("数量"), QStringLiteral("单价"),
                                   QStringLiteral("小计")} +
                       amountColumns + QStringList{QStringLiteral("退货号")});
    for (const SaleRecord& sale : sales) {
        if (sale.state != SaleState::Settled)
            continue;
        const QStringList amounts = QStringList{moneyText(sale.goodsTotal), moneyText(sale.discount),
                                                moneyText(sale.roundOff), moneyText(sale.amountDue())} +
                                    tenderFields(sale.tenders(), named, 1) + QStringList{moneyText(sale.change)};
        for (qsizetype i = 0; i < sale.lines.size(); ++i) {
            const SaleLine& line = sale.lines.at(i);
            text += row(QStringList{QString::number(sale.number), sale.timeText, sale.dayKey, sale.operatorName,
                                    QString::number(i + 1), goodsNumberText(line.goodsNumber), line.name,
                                    goodsNumberText(line.quantity), moneyText(line.price), moneyText(line.subtotal())} +
                        (i == 0 ? amounts : notFirst) + QStringList{QString()});
        }
    }
    for (const ReturnRecord& record : returns) {
        if (record.state != SaleState::Settled)
            continue;
        const QStringList amounts = QStringList{QString(), QString(), QString(), moneyText(-record.total)} +
                                    tenderFields(record.refunds(), named, -1) + QStringList{QString()};
        for (qsizetype i = 0; i < record.lines.size(); ++i) {
            const ReturnLine& line = record.lines.at(i);
            text +=
                row(QStringList{QString::number(record.saleNumber), record.timeText, record.dayKey, record.operatorName,
                                QString::number(line.saleLine), goodsNumberText(line.goodsNumber), line.name,
                                goodsNumberText(-line.quantity), moneyText(line.price), moneyText(-line.amount)} +
                    (i == 0 ? amounts : notFirst) + QStringList{QString::number(record.number)});
        }
    }
    return byteOrderMark(MarkedEncoding::Utf8) + text.toUtf8();
}
