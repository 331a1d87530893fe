/*
 * Writes settled sales and returns as one CSV text, a row for each line sold or returned. The
 * named tenders decide how many columns there are, so salesCsv() collects them with
 * namedTendersOf() before it writes the header. Header, sales and returns then go through one
 * CsvText, which only puts commas between the fields it is given: all three must add the same
 * number of fields in the same order and close each row with endRow().
 */
#include "sales/salesexport.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/unicodebytes.h"

#include <QStringList>

namespace {

// The CSV text, written field by field into one string: a month of sales is tens of
// thousands of rows, and a list of fields and a joined string per row cost as much as the
// reading of the sales.
class CsvText {
public:
    // The comma goes before a field, not after it, so an empty field still takes its column.
    // Whether one is due is kept in m_rowStarted, since the text does not show that a row began
    // with an empty field.
    void add(const QString& field) {
        if (m_rowStarted)
            m_text += u',';
        m_rowStarted = true;
        if (!needsQuotes(field)) {
            m_text += field;
            return;
        }
        m_text += u'"';
        // A quote inside a quoted field is doubled, so that a reader does not take it for the
        // field's end: 5"盘 is written as "5""盘".
        for (QChar c : field) {
            if (c == u'"')
                m_text += u'"';
            m_text += c;
        }
        m_text += u'"';
    }
    void add(const QStringList& fields) {
        for (const QString& field : fields)
            add(field);
    }
    void endRow() {
        m_text += QStringLiteral("\r\n");
        // Without this the next row would begin with a comma and its fields would stand one column
        // too far right.
        m_rowStarted = false;
    }
    const QString& text() const { return m_text; }

private:
    // Only these four characters could be read as the CSV's own structure. Other fields, Chinese
    // text and blanks included, are written as they are.
    static bool needsQuotes(const QString& field) {
        for (QChar c : field) {
            if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
                return true;
        }
        return false;
    }

    QString m_text;
    bool m_rowStarted = false;
};

// The named tenders of the sales and returns exported, in the order first met: a column each.
QStringList namedTendersOf(const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns) {
    QStringList named;
    const auto meet = [&](const QList<TenderAmount>& tenders) {
        for (const TenderAmount& tender : tenders) {
            if (isNamedTender(tender.name) && !named.contains(tender.name))
                named.append(tender.name);
        }
    };
    // Records that are not settled are passed over here as they are in the rows; otherwise a
    // tender used only by them would get a column without any amount.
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
        // A tender the record did not use still gives a field of zero, so the result has three
        // fields more than named has, whatever the record holds. Entries of the same name are
        // added into one.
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
    // The named tenders stand between 刷卡 and 找零, the place where tenderFields() puts them in the
    // rows.
    const QStringList amountColumns =
        QStringList{QStringLiteral("合计"), QStringLiteral("优惠"), QStringLiteral("抹零"), QStringLiteral("应收"),
                    QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("刷卡")} +
        named + QStringList{QStringLiteral("找零")};
    // As many empty fields as there are amount columns, ten with two named tenders, so that 退货号
    // keeps its place on a record's later lines.
    const QStringList notFirst(amountColumns.size(), QString());
    CsvText csv;
    csv.add(QStringList{QStringLiteral("单号"), QStringLiteral("时间"), QStringLiteral("日期"),
                        QStringLiteral("操作员"), QStringLiteral("行号"), QStringLiteral("商品编号"),
                        QStringLiteral("商品名"), QStringLiteral("数量"), QStringLiteral("单价"),
                        QStringLiteral("小计")});
    csv.add(amountColumns);
    csv.add(QStringLiteral("退货号"));
    csv.endRow();
    for (const SaleRecord& sale : sales) {
        if (sale.state != SaleState::Settled)
            continue;
        const QStringList amounts = QStringList{moneyText(sale.goodsTotal), moneyText(sale.discount),
                                                moneyText(sale.roundOff), moneyText(sale.amountDue())} +
                                    tenderFields(sale.tenders(), named, 1) + QStringList{moneyText(sale.change)};
        const QString number = QString::number(sale.number);
        for (qsizetype i = 0; i < sale.lines.size(); ++i) {
            const SaleLine& line = sale.lines.at(i);
            csv.add(number);
            csv.add(sale.timeText);
            csv.add(sale.dayKey);
            csv.add(sale.operatorName);
            // Lines are numbered from 1, while the list counts from 0.
            csv.add(QString::number(i + 1));
            csv.add(goodsNumberText(line.goodsNumber));
            csv.add(line.name);
            csv.add(goodsNumberText(line.quantity));
            csv.add(moneyText(line.price));
            csv.add(moneyText(line.subtotal()));
            csv.add(i == 0 ? amounts : notFirst);
            // The empty 退货号 is written all the same, to give the row as many fields as the header.
            csv.add(QString());
            csv.endRow();
        }
    }
    for (const ReturnRecord& record : returns) {
        if (record.state != SaleState::Settled)
            continue;
        // The refund goes under 应收, so that 100 due and 30 refunded sum to 70 there. 合计, 优惠, 抹零
        // and 找零 stay empty for a return.
        const QStringList amounts = QStringList{QString(), QString(), QString(), moneyText(-record.total)} +
                                    tenderFields(record.refunds(), named, -1) + QStringList{QString()};
        for (qsizetype i = 0; i < record.lines.size(); ++i) {
            const ReturnLine& line = record.lines.at(i);
            csv.add(QString::number(record.saleNumber));
            csv.add(record.timeText);
            csv.add(record.dayKey);
            csv.add(record.operatorName);
            csv.add(QString::number(line.saleLine));
            csv.add(goodsNumberText(line.goodsNumber));
            csv.add(line.name);
            // Quantity and amount are negative but the price is not, so quantity times price keeps
            // the sign of the amount.
            csv.add(goodsNumberText(-line.quantity));
            csv.add(moneyText(line.price));
            csv.add(moneyText(-line.amount));
            csv.add(i == 0 ? amounts : notFirst);
            csv.add(QString::number(record.number));
            csv.endRow();
        }
    }
    // The mark is set once, before the finished bytes; anywhere else it would be read as a part of
    // a field.
    return byteOrderMark(MarkedEncoding::Utf8) + csv.text().toUtf8();
}
