#include "backup/carryover.h"

#include "backup/sqlitefile.h"
#include "core/failure.h"
#include "core/money.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Half a cent: below it two amounts of money are the same.
constexpr double halfACent = 0.005;
constexpr qint64 mostNumbersLookedUp = 1'000'000;

bool sameMoney(double a, double b) {
    return std::abs(a - b) < halfACent + 1e-9;
}

// A sale read whole has lines, and they add up to its goods total (stored to the cent).
bool wholeSale(const SaleRecord& sale) {
    double sum = 0;
    for (const SaleLine& line : sale.lines)
        sum += line.subtotal();
    return !sale.lines.isEmpty() && sameMoney(sum, sale.goodsTotal);
}

// A journal a till left beside the file belongs to a transaction it never finished: it is
// rolled back on a scratch copy of both, so that the file replaced stays as it was found.
class ReadableFile {
public:
    explicit ReadableFile(const QString& path) : m_path(path) {
        const QString journal = path + QStringLiteral("-journal");
        if (!QFileInfo::exists(journal))
            return;
        m_scratch.emplace();
        const QString copy = QDir(m_scratch->path()).filePath(QFileInfo(path).fileName());
        if (!m_scratch->isValid() || !QFile::copy(path, copy) ||
            !QFile::copy(journal, copy + QStringLiteral("-journal")))
            throw Failure(QStringLiteral("无法复制现在的数据库以便读取: ") + path);
        rollBackJournalBeside(copy);
        m_path = copy;
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::optional<QTemporaryDir> m_scratch;
};

// The numbers above `after` that can be read: walking up from the copy's last sale and down
// from the newest, so that one damaged stretch hides only the sales on it.
QList<int> readableNumbersAfter(Store& current, int after, bool& anyRead) {
    QSet<int> numbers;
    anyRead = false;
    for (const Store::NumberOrder order : {Store::NumberOrder::Ascending, Store::NumberOrder::Descending}) {
        try {
            current.forEachSaleNumberAfter(after, order, [&](int number) { numbers.insert(number); });
            anyRead = true;
        } catch (const Failure&) {
            anyRead = anyRead || !numbers.isEmpty();
        }
    }
    QList<int> sorted(numbers.begin(), numbers.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The sale with its lines; when that cannot be read, what can be read of it.
void salvage(Store& current, int number, bool gapIsLoss, CarryOver& carried) {
    try {
        if (const std::optional<SaleRecord> sale = current.sale(number)) {
            if (wholeSale(*sale)) {
                carried.sales.append(*sale);
                return;
            }
            carried.unreadable.append({number, sale->goodsTotal});
            return;
        }
        // Numbers go up without gaps: a missing one was lost to damage.
        if (gapIsLoss)
            carried.unreadable.append({number, std::nullopt});
        return;
    } catch (const Failure&) {
    }
    try {
        const std::optional<SaleRecord> row = current.saleWithoutLines(number);
        carried.unreadable.append({number, row ? std::optional(row->goodsTotal) : std::nullopt});
    } catch (const Failure&) {
        carried.unreadable.append({number, std::nullopt});
    }
}

void readCurrentJournal(Store& current, int copysLast, const QList<int>& undecidedInCopy, CarryOver& carried) {
    if (!current.journalOn()) {
        carried.notCompared = QStringLiteral("现在的数据库没有销售记录, 无法找出备份之后的销售。");
        return;
    }
    bool anyRead = false;
    const QList<int> numbers = readableNumbersAfter(current, copysLast, anyRead);
    if (!anyRead) {
        carried.notCompared = QStringLiteral("现在的数据库中的销售记录读不出来。");
        return;
    }
    for (const int number : undecidedInCopy)
        salvage(current, number, false, carried);
    if (numbers.isEmpty())
        return;
    // The numbers the walks missed lie on damaged pages or between them, where a sale of its
    // own may still be read. A span far beyond a day's sales comes from a damaged page: then
    // only the numbers read are looked up.
    if (qint64(numbers.last()) - copysLast > mostNumbersLookedUp) {
        for (const int number : numbers)
            salvage(current, number, false, carried);
        return;
    }
    for (int number = copysLast + 1; number <= numbers.last(); ++number)
        salvage(current, number, true, carried);
}

// The sales the copy holds as being printed are carried only once the current file knows
// their outcome.
QList<SaleRecord> outcomesToCarry(const QList<SaleRecord>& sales, const QList<int>& undecidedInCopy) {
    QList<SaleRecord> carried;
    for (const SaleRecord& sale : sales) {
        if (!undecidedInCopy.contains(sale.number) || sale.state != SaleState::BeingPrinted)
            carried.append(sale);
    }
    return carried;
}

// The numbers of the sales the restored copy will hold: its own and those carried into it.
bool saleInRestoredCopy(Store& copy, int number, const QSet<int>& carriedSales) {
    return carriedSales.contains(number) || copy.saleWithoutLines(number).has_value();
}

// A return read whole has lines, and they add up to its refund: each line's amount is stored
// to the cent, the refund is their unrounded sum rounded once.
bool wholeReturn(const ReturnRecord& record) {
    double sum = 0;
    for (const ReturnLine& line : record.lines)
        sum += line.amount;
    return !record.lines.isEmpty() && std::abs(sum - record.total) < halfACent * double(record.lines.size() + 1);
}

// The returns the copy lacks, each read on its own as the sales are: those numbered after the
// copy's last, and the outcome of those the copy holds as being printed. A return stands
// against its sale: one whose sale the restored copy will not hold is left out and told, for
// the copy's next sale would take that number and with it the return.
void readCurrentReturns(Store& current, Store& copy, CarryOver& carried) {
    if (!copy.returnsOn() || !current.returnsOn())
        return;
    const QList<int> undecidedInCopy = copy.returnNumbersBeingPrinted();
    QList<int> numbers;
    try {
        numbers = current.returnNumbersAfter(copy.lastReturnNumber().value_or(0));
    } catch (const Failure&) {
        carried.returnsUnread = true;
        return;
    }
    numbers = undecidedInCopy + numbers;
    QSet<int> carriedSales;
    for (const SaleRecord& sale : carried.sales)
        carriedSales.insert(sale.number);
    for (const int number : numbers) {
        std::optional<ReturnRecord> record;
        try {
            record = current.returnRecord(number);
        } catch (const Failure&) {
            carried.unreadableReturns.append(number);
            continue;
        }
        if (!record || (undecidedInCopy.contains(number) && record->state == SaleState::BeingPrinted))
            continue;
        if (!wholeReturn(*record))
            carried.unreadableReturns.append(number);
        else if (saleInRestoredCopy(copy, record->saleNumber, carriedSales))
            carried.returns.append(*record);
        else
            carried.returnsWithoutSale.append(*record);
    }
}

// The shifts and cash movements the copy lacks, read whole or not at all as the returns.
void readCurrentShifts(Store& current, Store& copy, CarryOver& carried) {
    if (!copy.shiftsOn() || !current.shiftsOn())
        return;
    QList<Shift> shifts;
    QList<CashMovement> movements;
    try {
        shifts = current.shiftsAfter(copy.lastShiftNumber().value_or(0));
        for (const Shift& unfinished : copy.shiftsNotHandedOver()) {
            const std::optional<Shift> now = current.shift(unfinished.number);
            if (now && (now->state != unfinished.state || now->endText != unfinished.endText))
                shifts.append(*now);
        }
        movements = current.cashMovementsAfter(copy.lastCashMovementNumber().value_or(0));
        for (const CashMovement& printing : copy.cashMovementsStillPrinted()) {
            const std::optional<CashMovement> decided = current.cashMovement(printing.number);
            if (decided && decided->state != SaleState::BeingPrinted)
                movements.append(*decided);
        }
    } catch (const Failure&) {
        carried.shiftsUnread = true;
        return;
    }
    std::sort(shifts.begin(), shifts.end(), [](const Shift& a, const Shift& b) { return a.number < b.number; });
    std::sort(movements.begin(), movements.end(),
              [](const CashMovement& a, const CashMovement& b) { return a.number < b.number; });
    carried.shifts = shifts;
    carried.cashMovements = movements;
}

QString numberRanges(QList<int> numbers) {
    std::sort(numbers.begin(), numbers.end());
    QStringList ranges;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        ranges << (j == i ? QString::number(numbers.at(i))
                          : QString::number(numbers.at(i)) + u'-' + QString::number(numbers.at(j)));
        i = j + 1;
    }
    return ranges.join(QStringLiteral(", "));
}

// What the restore tells of the sales or the returns it carried.
struct Carried {
    QList<int> numbers;
    // What the settled ones moved the takings by.
    double settledMoney = 0;
    int stillPrinting = 0;
};

template <typename Record, typename Money> Carried summaryOf(const QList<Record>& records, Money moneyOf) {
    Carried summary;
    for (const Record& record : records) {
        summary.numbers.append(record.number);
        if (record.state == SaleState::Settled)
            summary.settledMoney += moneyOf(record);
        summary.stillPrinting += record.state == SaleState::BeingPrinted ? 1 : 0;
    }
    return summary;
}

QStringList missingTakingsLines(const CarryOver& carried) {
    QStringList lines;
    for (auto day = carried.missingTakings.cbegin(); day != carried.missingTakings.cend(); ++day)
        lines << QStringLiteral("  ") + day.key() + QStringLiteral(": ") + moneyText(day.value()) +
                     QStringLiteral(" 元");
    return lines;
}

} // namespace

bool CarryOver::losesTakings() const {
    return sales.isEmpty() && returns.isEmpty() && (takingsUnknown || !missingTakings.isEmpty());
}

CarryOver carryOver(const QString& currentPath, const QString& copyPath) {
    CarryOver carried;
    bool copyHasJournal = false;
    {
        Store probe;
        probe.open(copyPath, Store::Access::ReadOnly);
        copyHasJournal = probe.journalOn();
    }
    // Written only where it has a journal to take the sales: else its shape stays the copy's.
    Store copy;
    copy.open(copyPath, copyHasJournal ? Store::Access::ReadWrite : Store::Access::ReadOnly);
    std::optional<QMap<QString, double>> currentTakings;
    try {
        const ReadableFile file(currentPath);
        Store current;
        current.open(file.path(), Store::Access::ReadOnly);
        if (copyHasJournal) {
            const QList<int> undecided = copy.saleNumbersBeingPrinted();
            readCurrentJournal(current, copy.lastSaleNumber().value_or(0), undecided, carried);
            carried.sales = outcomesToCarry(carried.sales, undecided);
            readCurrentReturns(current, copy, carried);
            readCurrentShifts(current, copy, carried);
        } else {
            carried.notCompared = QStringLiteral("备份中没有销售记录, 无法补入备份之后的销售。");
        }
        try {
            currentTakings = current.takingsByDay();
        } catch (const Failure&) {
        }
    } catch (const Failure&) {
        carried.notCompared = QStringLiteral("现在的数据库读不出来。");
    }
    if (!carried.sales.isEmpty() || !carried.returns.isEmpty() || !carried.shifts.isEmpty() ||
        !carried.cashMovements.isEmpty())
        copy.carryOverSales(carried.sales, carried.returns, carried.shifts, carried.cashMovements);
    if (!currentTakings) {
        carried.takingsUnknown = true;
        return carried;
    }
    const QMap<QString, double> restored = copy.takingsByDay();
    for (auto day = currentTakings->cbegin(); day != currentTakings->cend(); ++day) {
        const double missing = day.value() - restored.value(day.key());
        if (missing >= halfACent)
            carried.missingTakings.insert(day.key(), missing);
    }
    return carried;
}

QStringList carryOverLines(const CarryOver& carried) {
    QStringList lines;
    if (!carried.notCompared.isEmpty())
        lines << carried.notCompared;
    const Carried sales = summaryOf(carried.sales, [](const SaleRecord& sale) { return sale.amountDue(); });
    if (!sales.numbers.isEmpty()) {
        lines << QStringLiteral("补入备份之后的销售单 %1 张 (单号 %2), 业绩增加 %3 元。")
                     .arg(sales.numbers.size())
                     .arg(numberRanges(sales.numbers), moneyText(sales.settledMoney));
        if (sales.stillPrinting > 0)
            lines << QStringLiteral("其中 %1 张还在打印中, 收银程序下次启动时处理。").arg(sales.stillPrinting);
    } else if (carried.notCompared.isEmpty() && carried.unreadable.isEmpty()) {
        lines << QStringLiteral("备份之后没有销售单。");
    }
    const Carried returns = summaryOf(carried.returns, [](const ReturnRecord& record) { return record.total; });
    if (!returns.numbers.isEmpty()) {
        lines << QStringLiteral("补入备份之后的退货单 %1 张 (退货号 %2), 业绩减少 %3 元。")
                     .arg(returns.numbers.size())
                     .arg(numberRanges(returns.numbers), moneyText(returns.settledMoney));
        if (returns.stillPrinting > 0)
            lines << QStringLiteral("其中 %1 张退货单还在打印中, 收银程序下次启动时处理。").arg(returns.stillPrinting);
    }
    if (carried.returnsUnread)
        lines << QStringLiteral("现在的数据库中的退货记录读不出来, 备份之后的退货单没有补入。");
    if (!carried.shifts.isEmpty()) {
        QList<int> numbers;
        for (const Shift& shift : carried.shifts)
            numbers << shift.number;
        lines
            << QStringLiteral("补入备份之后的班次 %1 个 (班次号 %2)。").arg(numbers.size()).arg(numberRanges(numbers));
    }
    if (!carried.cashMovements.isEmpty()) {
        QList<int> numbers;
        for (const CashMovement& movement : carried.cashMovements)
            numbers << movement.number;
        lines
            << QStringLiteral("补入备份之后的存取款 %1 笔 (编号 %2)。").arg(numbers.size()).arg(numberRanges(numbers));
    }
    if (carried.shiftsUnread)
        lines << QStringLiteral("现在的数据库中的班次记录读不出来, 备份之后的班次和存取款没有补入。");
    if (!carried.unreadableReturns.isEmpty())
        lines << QStringLiteral("读不出来、没有补入的退货单 %1 张 (退货号 %2)。")
                     .arg(carried.unreadableReturns.size())
                     .arg(numberRanges(carried.unreadableReturns));
    if (!carried.returnsWithoutSale.isEmpty()) {
        lines
            << QStringLiteral("原销售单没有补入、因此也没有补入的退货单 %1 张:").arg(carried.returnsWithoutSale.size());
        for (const ReturnRecord& record : carried.returnsWithoutSale)
            lines << QStringLiteral("  退货号 %1: 原单号 %2, 退款 %3 元%4")
                         .arg(record.number)
                         .arg(record.saleNumber)
                         .arg(moneyText(record.total), record.state == SaleState::Settled ? QString()
                                                       : record.state == SaleState::Dropped
                                                           ? QStringLiteral(" (已作废)")
                                                           : QStringLiteral(" (打印中)"));
    }
    if (!carried.unreadable.isEmpty()) {
        lines << QStringLiteral("读不出来、没有补入的销售单 %1 张:").arg(carried.unreadable.size());
        for (const UnreadableSale& sale : carried.unreadable)
            lines << (sale.goodsTotal ? QStringLiteral("  单号 %1: 合计 %2 元, 明细读不出来")
                                            .arg(sale.number)
                                            .arg(moneyText(*sale.goodsTotal))
                                      : QStringLiteral("  单号 %1: 读不出来").arg(sale.number));
    }
    if (!carried.missingTakings.isEmpty())
        lines << QStringLiteral("现在的数据库中有、恢复后没有的营业额:") << missingTakingsLines(carried);
    else if (carried.takingsUnknown)
        lines << QStringLiteral("现在的数据库的业绩读不出来, 无法核对。");
    lines << QStringLiteral("商品目录等其他内容是备份时的样子; 备份之后的改动在保留的数据库中。");
    return lines;
}

QStringList losesTakingsLines(const CarryOver& carried, const QString& forceCommand) {
    QStringList lines;
    if (!carried.notCompared.isEmpty())
        lines << carried.notCompared;
    else if (!carried.unreadable.isEmpty())
        lines << QStringLiteral("备份之后的销售单一张也读不出来。");
    else
        lines << QStringLiteral("备份之后没有销售单。");
    if (carried.takingsUnknown)
        lines << QStringLiteral("现在的数据库的业绩读不出来, 无法确定其中有没有备份里没有的营业额。");
    else
        lines << QStringLiteral("但现在的数据库中有备份里没有的营业额, 恢复后会没有:") << missingTakingsLines(carried);
    lines << QStringLiteral("数据库没有改动。确认要用备份替换 (现在的数据库仍会保留在旁边), 请运行:");
    if (!forceCommand.isEmpty())
        lines << forceCommand;
    return lines;
}
