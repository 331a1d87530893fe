/*
 * Adds up one day's journal records and turns the sums into the lines of the day's report.
 * dayReport() passes the lines of the settled sales and returns through ArticleSums and their
 * tenders through tenderTotal(), and leaves the shifts, cash movements and chain empty for its
 * caller to fill in. dayReportLines() then reads only the finished struct, so it has to come after
 * that. Amounts stay doubles until moneyText() turns them into text, and columns are counted in
 * character cells, not in characters.
 */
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

// 20260105 is printed as 2026年01月05日. A key that is no date is printed as it stands, since an
// invalid QDate would give an empty text.
QString printedDay(const QString& dayKey) {
    const QDate date = QDate::fromString(dayKey, QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy年MM月dd日")) : dayKey;
}

// Sums the lines into articles by goods number and printed name, those sold by weight apart
// from those counted, in the order first met.
class ArticleSums {
public:
    // A new article starts with zero sums, so a first and a later meeting end in the same two
    // additions. Returns come in negated: 3 sold for 30 and 1 returned for 10 leave 2 and 20. An
    // article whose returns cancel its sales stays in the list with zeros.
    void add(double goodsNumber, const QString& name, bool byWeight, double quantity, double amount) {
        // One goods number under two printed names makes two articles. Weighed and counted lines
        // are kept apart because kilograms and pieces cannot be added.
        const ArticleKey key{{goodsNumber, name}, byWeight};
        auto place = m_placeOf.constFind(key);
        if (place == m_placeOf.constEnd()) {
            // The size before the append is the index the new article gets, so this line has to
            // stand before the append.
            place = m_placeOf.insert(key, m_articles.size());
            m_articles.append({goodsNumber, name, byWeight, 0, 0});
        }
        ArticleSold& same = m_articles[*place];
        same.quantity += quantity;
        same.amount += amount;
    }

    // Sorts a copy: m_placeOf holds indexes into m_articles, which would point at the wrong
    // articles if that list were reordered.
    QList<ArticleSold> largestFirst() const {
        QList<ArticleSold> articles = m_articles;
        // Equal amounts go by goods number. The stable sort keeps articles equal in both, such as
        // one number under two names, in the order first met.
        std::stable_sort(articles.begin(), articles.end(), [](const ArticleSold& a, const ArticleSold& b) {
            return a.amount != b.amount ? a.amount > b.amount : a.goodsNumber < b.goodsNumber;
        });
        return articles;
    }

private:
    using ArticleKey = std::pair<std::pair<double, QString>, bool>;
    QList<ArticleSold> m_articles;
    // Indexes rather than pointers, because an append may move the articles in memory.
    QHash<ArticleKey, qsizetype> m_placeOf;
};

// A weighing without kilograms does not make the line a weighed one: its quantity is then summed
// with the counted lines.
bool soldByWeight(const std::optional<Weighing>& weighing) {
    return weighing && weighing->kilograms;
}

// Blanks appended up to the width in cells, at least one.
void padInPlace(QString& text, int width) {
    // The size counts UTF-16 units and the width counts cells, but a blank is one of each, so the
    // missing cells can be added to the size. 现金 padded to 12 has 4 cells and gets 8 blanks. A
    // text that is too wide is not cut: it gets one blank and pushes what follows to the right.
    text.resize(text.size() + std::max(1, width - textCells(text)), u' ');
}

// The day's sales, returns and net side by side: the goods and each tender.
QStringList tenderColumns(const DayReport& report) {
    const auto row = [](const QString& label, const QStringList& amounts) {
        QString line = padToCells(label, 12);
        // The last amount is not padded, so the line ends without blanks.
        for (qsizetype i = 0; i < amounts.size(); ++i)
            line += i + 1 < amounts.size() ? padToCells(amounts.at(i), 12) : amounts.at(i);
        return line;
    };
    const auto amounts = [](double sold, double returned) {
        return QStringList{moneyText(sold), moneyText(returned), moneyText(sold - returned)};
    };
    // The empty label still takes its 12 cells, which puts the headings above their amounts.
    QStringList lines{row(QString(), {QStringLiteral("销售"), QStringLiteral("退货"), QStringLiteral("净额")}),
                      row(QStringLiteral("商品合计"), amounts(report.goodsTotal, report.refunds)),
                      row(QStringLiteral("现金"), amounts(report.cash, report.refundCash)),
                      row(QStringLiteral("支票"), amounts(report.cheque, report.refundCheque)),
                      row(QStringLiteral("刷卡"), amounts(report.card, report.refundCard))};
    // Cash, cheque and card already have their rows from the report's own fields, so only the
    // named tenders are taken from the list.
    for (const DayReport::TenderTotal& tender : report.tenders) {
        if (isNamedTender(tender.name))
            lines << row(tender.name, amounts(tender.sold, tender.refunded));
    }
    // A return gives no change, so the middle column is blank and the net is the change of the
    // sales.
    lines << row(QStringLiteral("找零"), {moneyText(report.change), QString(), moneyText(report.change)});
    return lines;
}

// The day's total of a tender, made when the day meets it first; cash, cheque and card stand
// first, as a sale gives them.
DayReport::TenderTotal& tenderTotal(QList<DayReport::TenderTotal>& totals, const QString& name) {
    auto same = std::find_if(totals.begin(), totals.end(),
                             [&](const DayReport::TenderTotal& total) { return total.name == name; });
    if (same != totals.end())
        return *same;
    // A name not among the three gives the end of the array, so the ranks are 0 for cash, 1 for
    // cheque, 2 for card and 3 for any other tender.
    const auto rank = [](const QString& tender) {
        const QStringView names[] = {cashTenderName, chequeTenderName, cardTenderName};
        return int(std::find(std::begin(names), std::end(names), tender) - std::begin(names));
    };
    // The new total goes before the first one of a higher rank: card, met after cheque and a named
    // tender, lands between them. Nothing ranks above a named tender, so those are appended in the
    // order first met.
    const auto after = std::find_if(totals.begin(), totals.end(),
                                    [&](const DayReport::TenderTotal& total) { return rank(total.name) > rank(name); });
    // The reference points into the list and is good only until the next insertion, so callers use
    // it at once and look the tender up again for the next amount.
    return *totals.insert(after, {name, 0, 0, 0});
}

// The difference is 业绩 less the net: 480 in 业绩 against a net of 500 shows -20. A missing row
// counts as a disagreement of its own, without a difference.
QString takingsLine(const DayReport& report) {
    if (!report.takings)
        return QStringLiteral("业绩: 本日没有记录, 与销售记录不符");
    if (report.takingsAgree())
        return QStringLiteral("业绩: ") + yuan(*report.takings) + QStringLiteral(", 与销售记录相符");
    return QStringLiteral("业绩: ") + yuan(*report.takings) + QStringLiteral(", 与销售记录不符 (相差 ") +
           yuan(*report.takings - report.net()) + QStringLiteral(")");
}

} // namespace

QString padToCells(const QString& text, int width) {
    QString padded = text;
    padInPlace(padded, width);
    return padded;
}

// Compared as printed text, because sums of doubles can differ in their last bits though the cents
// are the same. Without a 业绩 row the answer is no, even for a net of zero.
bool DayReport::takingsAgree() const {
    return takings && moneyText(*takings) == moneyText(net());
}

DayReport dayReport(const QString& dayKey, const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns,
                    std::optional<double> takings, bool beforeJournal) {
    DayReport report;
    report.dayKey = dayKey;
    report.takings = takings;
    report.beforeJournal = beforeJournal;
    ArticleSums articles;
    for (const SaleRecord& sale : sales) {
        if (sale.dayKey != dayKey)
            continue;
        // Only settled sales enter the sums. A dropped one is just counted, and one in another
        // state, such as BeingPrinted, leaves no trace in the report.
        if (sale.state != SaleState::Settled) {
            report.dropped += sale.state == SaleState::Dropped ? 1 : 0;
            continue;
        }
        for (const SaleLine& line : sale.lines)
            articles.add(line.goodsNumber, line.name, soldByWeight(line.weighing), line.quantity, line.subtotal());
        ++report.sales;
        report.goodsTotal += sale.goodsTotal;
        report.discount += sale.discount;
        report.roundOff += sale.roundOff;
        report.amountDue += sale.amountDue();
        // The change is still in this cash; drawerCash() takes it off.
        report.cash += sale.cash;
        report.cheque += sale.cheque;
        report.card += sale.card;
        report.change += sale.change;
        // A sale paid with two tenders counts once for each, so the counts of the tenders may add
        // up to more than the number of sales.
        for (const TenderAmount& tender : sale.tenders()) {
            DayReport::TenderTotal& total = tenderTotal(report.tenders, tender.name);
            total.sold += tender.amount;
            ++total.sales;
        }
        report.tendersKept = report.tendersKept || sale.tendersKept;
    }
    // The returns come after the sales, so tenders and articles met only in a return are added
    // behind those of the sales.
    for (const ReturnRecord& record : returns) {
        if (record.dayKey != dayKey)
            continue;
        if (record.state != SaleState::Settled) {
            report.droppedReturns += record.state == SaleState::Dropped ? 1 : 0;
            continue;
        }
        // Goods sold on an earlier day and returned today end with a negative quantity and amount,
        // and so sort below the day's positive ones.
        for (const ReturnLine& line : record.lines)
            articles.add(line.goodsNumber, line.name, soldByWeight(line.weighing), -line.quantity, -line.amount);
        ++report.returns;
        report.refunds += record.total;
        report.refundCash += record.cash;
        report.refundCheque += record.cheque;
        report.refundCard += record.card;
        // The count of sales is left alone here: a tender met only in returns keeps 0 and stays
        // out of the table of tenders with their 笔数.
        for (const TenderAmount& refund : record.refunds())
            tenderTotal(report.tenders, refund.name).refunded += refund.amount;
    }
    report.articles = articles.largestFirst();
    return report;
}

namespace {

// The day's shifts, each with its float and, once handed over, the cash expected, counted and
// the difference; then the day's cash put in and taken out and the drawer's openings.
QStringList shiftLines(const DayReport& report) {
    QStringList lines;
    if (!report.shifts.isEmpty())
        lines << ruler();
    for (const Shift& shift : report.shifts) {
        const bool handedOver = shift.state == ShiftState::HandedOver;
        // Of "2026-01-05 08:30:00" the 11 characters from position 5 are "01-05 08:30". The day is
        // kept because a shift may begin and end on different days. The texts are filled in by one
        // call of arg(), so a "%3" in an operator's name is not taken for a place to fill.
        lines << QStringLiteral("班次 %1  %2  %3 - %4")
                     .arg(QString::number(shift.number), shift.operatorName, shift.startText.mid(5, 11),
                          handedOver ? shift.endText.mid(5, 11) : QStringLiteral("当班"));
        lines << QStringLiteral("  备用金: ") + yuan(shift.openingFloat);
        if (handedOver)
            lines << QStringLiteral("  应有现金: ") + yuan(shift.expectedCash) + QStringLiteral("  实点现金: ") +
                         yuan(shift.countedCash)
                  << QStringLiteral("  差额: ") + yuan(shift.difference);
    }
    // Picked out first, so that the ruler and heading appear only when a settled movement follows
    // them.
    QList<CashMovement> settled;
    for (const CashMovement& movement : report.cashMovements) {
        if (movement.state == SaleState::Settled)
            settled << movement;
    }
    if (settled.isEmpty())
        return lines;
    lines << ruler() << QStringLiteral("存取款    操作员    类别    金额      说明");
    for (const CashMovement& movement : settled) {
        const QString kind = cashMovementKindText(movement.kind);
        const QString head = padToCells(movement.timeText.mid(11), 10) + padToCells(movement.operatorName, 10);
        // An opening of the drawer moves no money and has no reason.
        lines << (movement.kind == CashMovementKind::DrawerOpened
                      ? head + kind
                      : head + padToCells(kind, 8) + padToCells(moneyText(movement.amount), 10) + movement.reason);
    }
    return lines;
}

} // namespace

QStringList dayReportLines(const DayReport& report) {
    QStringList lines{QStringLiteral("日结 ") + printedDay(report.dayKey), ruler()};
    // Without records the sums are all zero, so the report stops here rather than print them as
    // figures of the day.
    if (report.beforeJournal) {
        lines << QStringLiteral("本日早于销售记录, 没有每笔销售的明细")
              << QStringLiteral("业绩: ") + yuan(report.takings.value_or(0)) << ruler();
        return lines;
    }
    lines << QStringLiteral("销售单数: ") + QString::number(report.sales);
    if (report.returns > 0)
        lines << QStringLiteral("退货单数: ") + QString::number(report.returns);
    // With returns, the goods total and the tenders are left to tenderColumns() further down,
    // which sets them beside the returns and the net.
    if (report.returns == 0)
        lines << QStringLiteral("商品合计: ") + yuan(report.goodsTotal);
    // A day with discounts or round-offs says what they took off and what was due.
    if (report.discount > 0)
        lines << QStringLiteral("优惠: ") + yuan(-report.discount);
    if (report.roundOff > 0)
        lines << QStringLiteral("抹零: ") + yuan(-report.roundOff);
    if (report.discount > 0 || report.roundOff > 0)
        lines << QStringLiteral("应收合计: ") + yuan(report.amountDue);
    if (report.returns == 0) {
        lines << QStringLiteral("现金: ") + yuan(report.cash) << QStringLiteral("支票: ") + yuan(report.cheque)
              << QStringLiteral("刷卡: ") + yuan(report.card);
        lines << QStringLiteral("找零: ") + yuan(report.change);
    } else {
        lines << tenderColumns(report);
    }
    // Cash 500 with 40 given as change and 60 refunded makes 400. Neither a shift's float nor cash
    // put in or taken out is in this figure.
    lines << QStringLiteral("钱箱应有现金: ") + yuan(report.drawerCash());
    if (report.dropped > 0)
        lines << QStringLiteral("作废单数: ") + QString::number(report.dropped);
    if (report.droppedReturns > 0)
        lines << QStringLiteral("作废退货单数: ") + QString::number(report.droppedReturns);
    // Held against the payment providers' bills: each tender's sales and what they paid with it.
    if (report.tendersKept) {
        lines << ruler() << QStringLiteral("付款方式                笔数        金额");
        for (const DayReport::TenderTotal& tender : report.tenders) {
            if (tender.sales > 0)
                lines << padToCells(padToCells(tender.name, 24) + QString::number(tender.sales), 36) +
                             moneyText(tender.sold);
        }
    }
    lines << shiftLines(report);
    lines << ruler() << QStringLiteral("商品                    数量        金额");
    // A line an article, made in one string: a day sells hundreds of articles.
    for (const ArticleSold& article : report.articles) {
        QString line;
        line.reserve(article.name.size() + 48);
        line += article.name;
        // The whole line is measured each time, so 24 and 36 are places counted from its start,
        // not widths of fields. A long name moves the quantity, but the amount still begins at 36
        // if the quantity ends before it.
        padInPlace(line, 24);
        line += article.byWeight ? weightText(article.quantity) : goodsNumberText(article.quantity);
        padInPlace(line, 36);
        line += moneyText(article.amount);
        lines << line;
    }
    lines << ruler() << takingsLine(report) << ruler();
    // Last, to be held against the database later: a sale deleted from the day's end shows
    // as fewer records and another hash.
    if (report.chain)
        lines << QStringLiteral("日终校验: %1 条记录 ").arg(report.chain->records) + report.chain->lastHash.left(16);
    return lines;
}
