// The 收银 menu of the shop extensions: the selected line's quantity and removal, holding and
// recalling a sale.
#include "terminal/counter.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/quantity.h"
#include "platform/failurerule.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "store/store.h"
#include "terminal/choicewindow.h"
#include "terminal/main.h"
#include "terminal/pendinglist.h"
#include "terminal/pendingsale.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTreeWidget>

QString heldSalesOffMessage() {
    return QStringLiteral("数据库中不能建立挂单表(挂单、挂单明细), 本次运行不能挂单和取单。");
}

QString interruptedRemark() {
    return QStringLiteral("中断");
}

QString waitingHeldSaleMessage(int held, int sale) {
    return QStringLiteral("挂单 %1 是销售单 %2 的商品, 销售单 %2 的小票是否打印出来还没有确定 (打印中), 现在不能取单!\n"
                          "收银程序启动时确定销售单 %2: 已结算则删除这张挂单, 已作废则可以取单。")
        .arg(held)
        .arg(sale);
}

QString quantityRefusedMessage(int smallest) {
    return QStringLiteral("数量必须是%1到%2的整数!").arg(smallest).arg(largestQuantity);
}

QString weighedQuantityMessage() {
    return QStringLiteral("称重商品的数量不能修改!");
}

QString scaleCheckDigitMessage() {
    return QStringLiteral("电子秤条码校验位错误!");
}

QString weighedLinesOffMessage() {
    return QStringLiteral("数据库中不能建立称重表(称重临时、挂单称重、销售称重), 本次运行不能收电子秤标签。");
}

namespace {

const auto timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QDateTime toTheSecond(const QDateTime& time) {
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

// The lines a receipt was printed from, as the journal keeps them: the same articles, counted
// or weighed the same, in the same order.
bool areTheLinesOf(const QList<PendingLine>& lines, const SaleRecord& sale) {
    if (lines.size() != sale.lines.size())
        return false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SaleLine& printed = sale.lines.at(i);
        if (lines.at(i).number != printed.goodsNumber || lines.at(i).quantity != printed.quantity ||
            lines.at(i).weighing.has_value() != printed.weighing.has_value())
            return false;
    }
    return true;
}

QString remarkShown(const HeldSale& sale) {
    if (!sale.waitsOnSale)
        return sale.remark;
    return sale.remark + QStringLiteral(" (销售单 %1 打印中)").arg(*sale.waitsOnSale);
}

} // namespace

void Main::createCounterMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("收银"));
    menu->setObjectName(QStringLiteral("收银"));
    for (const CounterMenuEntry& entry : counterMenuEntries()) {
        const QString caption = QString::fromUtf16(entry.caption);
        QAction* action = menu->addAction(caption);
        action->setObjectName(caption);
        action->setShortcut(QKeySequence(entry.key));
        const CounterCommand command = entry.command;
        connect(action, &QAction::triggered, this,
                [this, command] { runHandler(m_platform, [this, command] { runCounterCommand(command); }); });
    }
    // The Delete key takes the selected line off while the list has the keyboard; in a box it
    // deletes characters.
    auto* removeLine = new QAction(bg);
    removeLine->setObjectName(QStringLiteral("删除行键"));
    removeLine->setShortcut(QKeySequence(Qt::Key_Delete));
    removeLine->setShortcutContext(Qt::WidgetShortcut);
    bg->addAction(removeLine);
    connect(removeLine, &QAction::triggered, this,
            [this] { runHandler(m_platform, [this] { runCounterCommand(CounterCommand::RemoveLine); }); });
}

void Main::runCounterCommand(CounterCommand command) {
    switch (command) {
    case CounterCommand::Quantity:
        setSelectedQuantity();
        break;
    case CounterCommand::RemoveLine:
        removeSelectedLine();
        break;
    case CounterCommand::Hold:
        holdSale();
        break;
    case CounterCommand::Recall:
        recallSale();
        break;
    case CounterCommand::Return:
        returnGoods();
        break;
    case CounterCommand::Discount:
        setDiscount();
        break;
    case CounterCommand::CashIn:
        moveCash(CashMovementKind::In);
        break;
    case CounterCommand::CashOut:
        moveCash(CashMovementKind::Out);
        break;
    case CounterCommand::HandOver:
        handOver();
        break;
    case CounterCommand::OpenDrawer:
        moveCash(CashMovementKind::DrawerOpened);
        break;
    }
}

// After ReList, the line that was worked on is selected again, or, when it is gone, the row
// that took its place, so that the cashier goes on with the keyboard where they were.
void Main::selectLine(PendingLineId line, int orRow) {
    const int row = m_pendingList->rowOf(line);
    QTreeWidgetItem* found = row >= 0 ? bg->topLevelItem(row) : nullptr;
    if (!found && m_pendingList->lineRows() > 0)
        found = bg->topLevelItem(std::min(orRow, m_pendingList->lineRows() - 1));
    if (found) {
        bg->setCurrentItem(found);
        bg->scrollToItem(found);
    }
}

struct Main::SelectedLine {
    int row = 0;
    PendingLineId line;
    QString name;
    QString quantity;
};

// The list's selected row and the pending line it shows; none, after a beep, when no row is
// selected.
// Only a row of a pending line: the rows of the discount and 抹零 below them are none.
std::optional<Main::SelectedLine> Main::selectedLineOrBeep() {
    const QList<QTreeWidgetItem*> selected = bg->selectedItems();
    if (selected.isEmpty() || bg->indexOfTopLevelItem(selected.first()) >= m_pendingList->lineRows()) {
        m_platform.dialogs.beep();
        return std::nullopt;
    }
    const int row = bg->indexOfTopLevelItem(selected.first());
    return SelectedLine{row, m_pendingList->lineAt(row),
                        selected.first()->text(keyedColumn(bg, QStringLiteral("商品名称"))),
                        selected.first()->text(keyedColumn(bg, QStringLiteral("数量")))};
}

void Main::setSelectedQuantity() {
    const std::optional<SelectedLine> selected = selectedLineOrBeep();
    if (!selected)
        return;
    // A scale label's line is what the label says: another weight is another label.
    if (selected->line.weighed) {
        m_platform.dialogs.showMessage(weighedQuantityMessage(), QStringLiteral("提示"), Dialogs::Icon::Critical);
        return;
    }
    const QString answer = m_platform.dialogs.askText(selected->name + QStringLiteral(" 的数量 (0 删除此行):"),
                                                      QStringLiteral("数量"), selected->quantity);
    // A cancelled box gives the empty text: nothing changes.
    if (answer.trimmed().isEmpty())
        return;
    const std::optional<int> quantity = typedQuantity(answer, 0);
    if (!quantity) {
        m_platform.dialogs.showMessage(quantityRefusedMessage(0), QStringLiteral("提示"), Dialogs::Icon::Critical);
        return;
    }
    if (*quantity == 0)
        conn.deletePendingLine(selected->line);
    else
        conn.setPendingQuantity(selected->line.row, *quantity);
    ReList();
    dropDiscountOfAnEmptySale();
    selectLine(selected->line, selected->row);
}

void Main::removeSelectedLine() {
    const std::optional<SelectedLine> selected = selectedLineOrBeep();
    if (!selected)
        return;
    if (!m_platform.dialogs.askYesNo(QStringLiteral("删除 ") + selected->name + QStringLiteral("?"),
                                     QStringLiteral("询问")))
        return;
    conn.deletePendingLine(selected->line);
    ReList();
    dropDiscountOfAnEmptySale();
    selectLine(selected->line, selected->row);
}

// Held sales need their tables; a database that could not take them says so again.
bool Main::heldSalesOrSaySo() {
    if (conn.heldSalesOn())
        return true;
    m_platform.dialogs.showMessage(heldSalesOffMessage(), QStringLiteral("提示"), Dialogs::Icon::Information);
    return false;
}

void Main::holdSale() {
    if (!heldSalesOrSaySo())
        return;
    const std::optional<int> held =
        conn.holdPendingSale(Manager, toTheSecond(m_platform.clock.now()), leadingNumber(TotMoney->text()));
    if (!held) {
        m_platform.dialogs.beep();
        return;
    }
    ReList();
    Text1->setFocus();
}

void Main::recallSale() {
    if (!heldSalesOrSaySo())
        return;
    if (conn.pendingLineCount(Manager) > 0) {
        m_platform.dialogs.showMessage(QStringLiteral("请先结算或挂单当前的销售!"), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
        return;
    }
    const QList<HeldSale> sales = conn.heldSales();
    if (sales.isEmpty()) {
        m_platform.dialogs.showMessage(QStringLiteral("没有挂单!"), QStringLiteral("提示"), Dialogs::Icon::Information);
        return;
    }
    QList<QStringList> rows;
    for (const HeldSale& sale : sales)
        rows.append({QString::number(sale.number), sale.time.toString(timeFormat), sale.operatorName,
                     QString::number(sale.lineCount), moneyText(sale.total), remarkShown(sale)});
    ChoiceWindow window(this, QStringLiteral("取单"),
                        {QStringLiteral("挂单号"), QStringLiteral("时间"), QStringLiteral("操作员"),
                         QStringLiteral("行数"), QStringLiteral("合计"), QStringLiteral("说明")},
                        rows);
    const std::optional<int> chosen = window.choose();
    if (!chosen)
        return;
    // Its lines may be paid already: the decision of its sale says, and until then it stays.
    if (const HeldSale& sale = sales.at(*chosen); sale.waitsOnSale) {
        m_platform.dialogs.showMessage(waitingHeldSaleMessage(sale.number, *sale.waitsOnSale), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
        return;
    }
    if (!conn.recallHeldSale(sales.at(*chosen).number, Manager)) {
        m_platform.dialogs.showMessage(QStringLiteral("这张挂单已被取走!"), QStringLiteral("提示"),
                                       Dialogs::Icon::Information);
        return;
    }
    ReList();
    Text1->setFocus();
}

// The lines a run left behind are a customer's sale that was not paid: held, so that the
// cashier can recall it, with the total they come to now. Run after the sales left being
// printed have been decided: the lines of one that is still undecided (its receipt may have
// come out) are held waiting on it, never as a sale to ring up again.
void Main::holdLeftPendingSale() {
    const QList<PendingLine> lines = conn.pendingLines(Manager);
    if (lines.isEmpty()) {
        // Nor is a discount left without its lines the next customer's.
        if (paymentsOn())
            conn.setPendingDiscount(Manager, std::nullopt);
        return;
    }
    const std::optional<int> undecided = undecidedSaleOf(lines);
    if (undecided && !conn.waitingHeldSalesOn()) {
        // Kept in the journal as that sale's lines; held without its number they could be paid twice.
        conn.deletePendingLines(Manager);
        return;
    }
    double total = 0;
    for (const PendingLine& line : lines)
        total += pendingRow(line).subtotal();
    if (paymentsOn())
        total = amountDue(total, conn.pendingDiscount(Manager), m_extensions.roundOff).due();
    // Kept as the list would have shown it.
    conn.holdPendingSale(Manager, toTheSecond(m_platform.clock.now()), leadingNumber(moneyText(total)),
                         interruptedRemark(), undecided);
}

// The operator's sale still being printed that the pending lines are the lines of: a run that
// ends while a receipt is printed leaves its lines in 临时, which only its settlement empties.
// The newest such sale that no held sale waits on yet; one that has a held sale lost its lines
// to it at an earlier start-up, so lines alike now are another customer's.
std::optional<int> Main::undecidedSaleOf(const QList<PendingLine>& lines) {
    if (!conn.journalOn())
        return std::nullopt;
    const QList<SaleRecord> undecided = conn.salesBeingPrinted(Manager);
    if (undecided.isEmpty())
        return std::nullopt;
    QList<int> waitedOn;
    for (const HeldSale& held : conn.heldSales()) {
        if (held.waitsOnSale)
            waitedOn.append(*held.waitsOnSale);
    }
    for (auto sale = undecided.crbegin(); sale != undecided.crend(); ++sale) {
        if (!waitedOn.contains(sale->number) && areTheLinesOf(lines, *sale))
            return sale->number;
    }
    return std::nullopt;
}
