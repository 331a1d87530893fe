#include "sales/dayreport.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/printedtext.h"
#include "core/scalelabel.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace {

QString yuan(double amount) {
    return moneyText(amount) + QStringLiteral("元");
}

QString printedDay(const QString& dayKey) {
    const QDate date = QDate::fromString(dayKey, QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : dayKey;
}

QList<ArticleSold> articlesOf(const QList<SaleRecord>& sales) {
    QList<ArticleSold> articles;
    // Where each goods number and name, by weight or counted, stands in articles, in the order
    // first sold.
    using ArticleKey = std::pair<std::pair<double, QString>, bool>;
    QHash<ArticleKey, qsizetype> placeOf;
    for (const SaleRecord& sale : sales) {
        for (const SaleLine& line : sale.lines) {
            const bool byWeight = line.weighing && line.weighing->kilograms;
            const ArticleKey key{{line.goodsNumber, line.name}, byWeight};
            auto place = placeOf.constFind(key);
            if (place == placeOf.constEnd()) {
                place = placeOf.insert(key, articles.size());
                articles.append({line.goodsNumber, line.name, byWeight, 0, 0});
            }
            ArticleSold& same = articles[*place];
            same.quantity += line.quantity;
            same.amount += line.subtotal();
        }
    }
    std::stable_sort(articles.begin(), articles.end(), [](const ArticleSold& a, const ArticleSold& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.goodsNumber < b.goodsNumber;
    });
    return articles;
}

// A sale's tenders added to the day's, a tender new to the day after the others: cash, cheque
// and card come first, as a sale gives them.
void addTenders(QList<DayReport::TenderTotal>& totals, const SaleRecord& sale) {
    for (const TenderAmount& tender : sale.tenders()) {
        auto same = std::find_if(totals.begin(), totals.end(),
                                 [&](const DayReport::TenderTotal& total) { return total.name == tender.name; });
        if (same == totals.end())
            same = totals.insert(totals.end(), {tender.name, 0, 0});
        same->amount += tender.amount;
        ++same->sales;
    }
    const auto rank = [](const QString& name) {
        return name == QStringView(cashTenderName)     ? 0
               : name == QStringView(chequeTenderName) ? 1
               : name == QStringView(cardTenderName)   ? 2
                                                       : 3;
    };
    std::stable_sort(
        totals.begin(), totals.end(),
        [&](const DayReport::TenderTotal& a, const DayReport::TenderTotal& b) { return rank(a.name) < rank(b.name); });
}

QString takingsLine(const DayReport& report) {
    if (!report.takings)
        return QStringLiteral("业绩: 本日没有记录, 与销售记录不符");
    if (report.takingsAgree())
        return QStringLiteral("业绩: ") + yuan(*report.takings) + QStringLiteral(", 与销售记录相符");
    return QStringLiteral("业绩: ") + yuan(*report.takings) + QStringLiteral(", 与销售记录不符 (相差 ") +
           yuan(*report.takings - report.amountDue) + QStringLiteral(")");
}

} // namespace

QString padToCells(const QString& text, int width) {
    return text + QString(std::max(1, width - textCells(text)), u' ');
}

bool DayReport::takingsAgree() const {
    return takings && moneyText(*takings) == moneyText(amountDue);
}

DayReport dayReport(const QString& dayKey, const QList<SaleRecord>& sales, std::optional<double> takings,
                    bool beforeJournal) {
    DayReport report;
    report.dayKey = dayKey;
    report.takings = takings;
    report.beforeJournal = beforeJournal;
    QList<SaleRecord> settled;
    for (const SaleRecord& sale : sales) {
        if (sale.dayKey != dayKey)
            continue;
        if (sale.state != SaleState::Settled) {
            report.dropped += sale.state == SaleState::Dropped ? 1 : 0;
            continue;
        }
        settled.append(sale);
        ++report.sales;
        report.goodsTotal += sale.goodsTotal;
        report.discount += sale.discount;
        report.roundOff += sale.roundOff;
        report.amountDue += sale.amountDue();
        report.cash += sale.cash;
        report.cheque += sale.cheque;
        report.card += sale.card;
        report.change += sale.change;
        if (sale.tendersKept)
            addTenders(report.tenders, sale);
    }
    report.articles = articlesOf(settled);
    return report;
}

QStringList dayReportLines(const DayReport& report) {
    QStringList lines{QStringLiteral("日结 ") + printedDay(report.dayKey), ruler()};
    if (report.beforeJournal) {
        lines << QStringLiteral("本日早于销售记录, 没有每笔销售的明细")
              << QStringLiteral("业绩: ") + yuan(report.takings.value_or(0)) << ruler();
        return lines;
    }
    lines << QStringLiteral("销售单数: ") + QString::number(report.sales)
          << QStringLiteral("商品合计: ") + yuan(report.goodsTotal);
    // A day with discounts or round-offs says what they took off and what was due.
    if (report.discount > 0)
        lines << QStringLiteral("优惠: ") + yuan(-report.discount);
    if (report.roundOff > 0)
        lines << QStringLiteral("抹零: ") + yuan(-report.roundOff);
    if (report.discount > 0 || report.roundOff > 0)
        lines << QStringLiteral("应收合计: ") + yuan(report.amountDue);
    lines << QStringLiteral("现金: ") + yuan(report.cash) << QStringLiteral("支票: ") + yuan(report.cheque)
          << QStringLiteral("刷卡: ") + yuan(report.card);
    lines << QStringLiteral("找零: ") + yuan(report.change)
          << QStringLiteral("钱箱应有现金: ") + yuan(report.drawerCash());
    if (report.dropped > 0)
        lines << QStringLiteral("作废单数: ") + QString::number(report.dropped);
    // Held against the payment providers' bills: each tender's sales and total.
    if (!report.tenders.isEmpty()) {
        lines << ruler() << QStringLiteral("付款方式                笔数        金额");
        for (const DayReport::TenderTotal& tender : report.tenders)
            lines << padToCells(padToCells(tender.name, 24) + QString::number(tender.sales), 36) +
                         moneyText(tender.amount);
    }
    lines << ruler() << QStringLiteral("商品                    数量        金额");
    for (const ArticleSold& article : report.articles)
        lines << padToCells(padToCells(article.name, 24) +
                                (article.byWeight ? weightText(article.quantity) : goodsNumberText(article.quantity)),
                            36) +
                     moneyText(article.amount);
    lines << ruler() << takingsLine(report) << ruler();
    // Last, to be held against the database later: a sale deleted from the day's end shows
    // as fewer records and another hash.
    if (report.chain)
        lines << QStringLiteral("日终校验: %1 条记录 ").arg(report.chain->records) + report.chain->lastHash.left(16);
    return lines;
}
