/*
 * Runs the dialog in which a cashier picks a sale and the quantities to take back from it. A
 * number passes from the box through findSale to showSale, which loads the sale into m_sale and a
 * zero for each line into m_quantities; the list, the refund text and the confirmed choice are all
 * worked out from these two. Each change of a quantity must be followed by fillList and
 * showRefund, since neither follows the data by itself. Steps started by Enter in a box or by a
 * button run through guarded, and choose hands the result or the failure to the caller.
 */
#include "terminal/returnwindow.h"

#include "core/money.h"
#include "core/numbers.h"
#include "core/salebarcode.h"
#include "core/scalelabel.h"
#include "platform/keypress.h"
#include "platform/platform.h"
#include "platform/widgets.h"
#include "store/store.h"
#include "terminal/returnplan.h"

#include <cmath>

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The column headings, in the order in which fillList puts together the texts of a row; a change
// to one needs the same change to the other.
const QStringList listKeys = {QStringLiteral("行号"), QStringLiteral("商品名称"), QStringLiteral("单价"),
                              QStringLiteral("售出"), QStringLiteral("已退"),     QStringLiteral("可退"),
                              QStringLiteral("退货"), QStringLiteral("退款")};

QString yuan(double amount) {
    return moneyText(amount) + QStringLiteral("元");
}

// The tenders above zero, as the receipt names them: "现金: 20.00元   刷卡: 10.00元".
QString tendersText(const QList<TenderAmount>& tenders) {
    QStringList parts;
    for (const TenderAmount& tender : tenders)
        parts << tender.name + QStringLiteral(": ") + yuan(tender.amount);
    return parts.join(QStringLiteral("   "));
}

// A quantity of the line as the list shows it: a weight "1.235kg" on a line of a weight label.
QString quantityOf(const SaleLine& line, double quantity) {
    return line.weighing && line.weighing->kilograms ? weightText(quantity) : goodsNumberText(quantity);
}

// A quantity the cashier typed: a number of at most three decimals (a weight), none when the
// text is no such number.
std::optional<double> typedReturnQuantity(const QString& text) {
    const QString trimmed = text.trimmed();
    // No sign or exponent matches, so what gets through lies between 0 and 999999.999.
    static const QRegularExpression number(QStringLiteral("^[0-9]{1,6}(\\.[0-9]{0,3})?$"));
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toDouble();
}

} // namespace

// The controls get no positions of their own (their rectangles are empty); the layouts at the end
// place them. The parent owns them, so nothing is deleted by hand.
ReturnWindow::ReturnWindow(QWidget* parent, Store& store, Platform& platform, std::optional<int> returnDays)
    : QDialog(parent), m_store(store), m_platform(platform), m_returnDays(returnDays) {
    setObjectName(QStringLiteral("退货"));
    setWindowTitle(QStringLiteral("退货"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QFont song = chineseFont(QStringLiteral("宋体"), 9);
    setFont(song);

    auto* numberLabel = new QLabel(QStringLiteral("单号"), this);
    m_number = makeBox(this, "单号", QStringLiteral("单号"), QRect(), song);
    numberLabel->setBuddy(m_number);
    m_saleText = makeLabel(this, "销售单", QString(), QRect(), song);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setAccessibleName(QStringLiteral("退货商品"));
    setUpReportList(m_list, listKeys);
    // F2 is the window's 全部, not the list's key to edit a row.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setStretchLastSection(false);
    auto* quantityLabel = new QLabel(QStringLiteral("退货数量"), this);
    m_quantity = makeBox(this, "数量", QStringLiteral("退货数量"), QRect(), song);
    quantityLabel->setBuddy(m_quantity);
    m_refund = makeLabel(this, "退款", QString(), QRect(), song);
    auto* hint = new QLabel(QStringLiteral("扫描小票条码或输入单号, 按 Enter; ↑↓ 选择商品, Enter 输入退货数量; "
                                           "F2 全部, F12 确定, Esc 取消"),
                            this);
    hint->setWordWrap(true);
    m_all = makeButton(this, "全部", QStringLiteral("全部"), QRect(), song);
    m_confirm = makeButton(this, "确定", QStringLiteral("确定"), QRect(), song);
    m_close = makeButton(this, "取消", QStringLiteral("取消"), QRect(), song);

    // The handler answers true for a key the box is to take and false for one dealt with here.
    // Code 13 is Enter.
    KeyPressFilter::install(m_number, [this](int code) {
        if (code != 13)
            return true;
        guarded([this] { findSale(); });
        return false;
    });
    KeyPressFilter::install(m_quantity, [this](int code) {
        if (code == 13) {
            guarded([this] { setQuantity(); });
            return false;
        }
        // Code 27 is Escape. It is dealt with here because QDialog would take it as a wish to
        // close the window.
        if (code == 27) {
            m_list->setFocus();
            return false;
        }
        if (isPriceKey(code))
            return true;
        m_platform.dialogs.beep();
        return false;
    });
    // The list answers keys itself, a typed character by searching its rows, so eventFilter has to
    // see them first.
    m_list->installEventFilter(this);
    connect(m_all, &QPushButton::clicked, this, [this] { guarded([this] { returnAll(); }); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(numberLabel);
    top->addWidget(m_number, 1);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->addWidget(quantityLabel);
    quantityRow->addWidget(m_quantity);
    quantityRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_refund, 1);
    buttons->addWidget(m_all);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_saleText);
    layout->addWidget(m_list, 1);
    layout->addLayout(quantityRow);
    layout->addLayout(buttons);
    layout->addWidget(hint);
    QWidget::setTabOrder(m_number, m_list);
    QWidget::setTabOrder(m_list, m_quantity);
    QWidget::setTabOrder(m_quantity, m_all);
    QWidget::setTabOrder(m_all, m_confirm);
    QWidget::setTabOrder(m_confirm, m_close);
    resize(640, 360);
    // No sale is loaded yet, so this writes a refund of zero.
    showRefund();
    m_number->setFocus();
}

std::optional<ReturnChoice> ReturnWindow::choose(std::optional<int> saleNumber) {
    if (saleNumber) {
        m_number->setText(QString::number(*saleNumber));
        // This runs before the window's loop, but goes through guarded as well, so a failure here
        // is reported the same way as one inside the loop.
        guarded([this, saleNumber] { showSale(*saleNumber); });
    }
    // A reject() made before exec() would not keep the window from opening, so a failure of the
    // first lookup has to skip exec().
    if (!m_failure)
        exec();
    // m_failure holds a plain Failure, so the more specific exception is built again from its
    // message.
    if (m_failure && m_unreachable)
        throw ServerUnreachable(m_failure->message());
    if (m_failure)
        throw *m_failure;
    // Still empty unless confirm() filled it.
    return m_choice;
}

// A failure of a step closes the window; choose() throws it once the window's loop is left.
void ReturnWindow::guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const Failure& failure) {
        // The copy keeps just the Failure part of whatever was thrown; the flag beside it
        // remembers whether it was a ServerUnreachable. Exceptions of other types are not caught
        // here.
        m_failure = failure;
        m_unreachable = dynamic_cast<const ServerUnreachable*>(&failure) != nullptr;
        reject();
    }
}

// F2 and F12 reach the window from whichever of its controls has the keyboard, none of which
// takes them.
void ReturnWindow::keyPressEvent(QKeyEvent* event) {
    // The keys click the buttons instead of calling the steps, so they take the same guarded path
    // as the mouse.
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_F12) {
        (event->key() == Qt::Key_F2 ? m_all : m_confirm)->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ReturnWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // An empty text tells editQuantity to start from the quantity already set; a digit
        // replaces that quantity. Returning true keeps the list from handling the key as well,
        // while the arrows fall through and move the selection.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editQuantity(QString());
            return true;
        }
        if (key->text().size() == 1 && key->text().at(0).isDigit()) {
            editQuantity(key->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A sale's number typed, or the barcode of its receipt scanned.
void ReturnWindow::findSale() {
    const QString text = m_number->text().trimmed();
    // Asked first, so that a refund receipt gets its own message and not the general one about a
    // wrong number.
    if (returnNumberFromBarcode(text)) {
        refuse(QStringLiteral("这是退货单的条码, 请扫描销售小票或输入销售单号!"));
        return;
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    // Nine digits fit an int, so toInt cannot overflow. "42" is taken as sale 42, while "0" and
    // longer texts are left to saleNumberFromBarcode.
    const std::optional<int> number =
        digits.match(text).hasMatch() && text.toInt() > 0 ? std::optional(text.toInt()) : saleNumberFromBarcode(text);
    if (!number) {
        refuse(QStringLiteral("单号不对: ") + text);
        return;
    }
    showSale(*number);
}

void ReturnWindow::showSale(int number) {
    // Emptied before the store is asked, so a lookup that throws leaves no earlier sale that could
    // be confirmed.
    m_sale.reset();
    std::optional<SaleReturns> found = m_store.saleReturns(number);
    const QString named = QStringLiteral("销售单 ") + QString::number(number);
    if (!found) {
        refuse(QStringLiteral("没有这张销售单: ") + QString::number(number));
        return;
    }
    if (found->sale.state == SaleState::Dropped) {
        refuse(named + QStringLiteral(" 已作废, 不能退货!"));
        return;
    }
    if (found->sale.state == SaleState::BeingPrinted) {
        refuse(named + QStringLiteral(" 还没有结算, 不能退货!"));
        return;
    }
    const QDate day = QDate::fromString(found->sale.dayKey, QStringLiteral("yyyyMMdd"));
    // The last day of the term still counts: with 7 days, a sale of the 1st can be returned on the
    // 8th and is refused on the 9th.
    if (m_returnDays && day.daysTo(m_platform.clock.now().date()) > *m_returnDays) {
        refuse(named + QStringLiteral(" 是 ") + day.toString(QStringLiteral("yyyy年MM月dd日")) +
               QStringLiteral(" 的, 已超过退货期限 %1 天, 不能退货!").arg(*m_returnDays));
        return;
    }
    // One line with something left is enough to show the sale.
    bool anyLeft = false;
    for (qsizetype i = 0; i < found->sale.lines.size(); ++i)
        anyLeft = anyLeft || found->returnable(i) > 0;
    if (!anyLeft) {
        refuse(named + QStringLiteral(" 的商品已全部退货!"));
        return;
    }
    // The sale is taken over after every check has passed. m_quantities runs parallel to its lines
    // by index, and both have to be replaced together.
    m_sale = std::move(found);
    m_quantities = QList<double>(m_sale->sale.lines.size(), 0);
    const SaleRecord& sale = m_sale->sale;
    // The four texts go into one call of arg, which fills all places in a single pass; a percent
    // sign in an operator's name is then not mistaken for a place.
    m_saleText->setText(
        QStringLiteral("单号: %1   时间: %2   操作员: %3\n合计: %4   ")
            .arg(QString::number(sale.number), sale.timeText, sale.operatorName, yuan(sale.goodsTotal)) +
        tendersText(sale.tenders()) + QStringLiteral("   找零: ") + yuan(sale.change));
    fillList();
    showRefund();
    m_list->setFocus();
}

// The sale shown before stays no longer: the next scan starts afresh.
void ReturnWindow::refuse(const QString& message) {
    // Everything is emptied before the message opens, so no part of an earlier sale stands behind
    // it. showRefund comes after the reset because it reads m_sale.
    m_sale.reset();
    m_quantities.clear();
    m_saleText->clear();
    m_list->clear();
    showRefund();
    m_platform.dialogs.showMessage(message, QStringLiteral("提示"), Dialogs::Icon::Critical);
    m_number->setFocus();
    // The refused text stays selected, so the next scan replaces it.
    m_number->selectAll();
}

void ReturnWindow::fillList() {
    // Needs a loaded sale. The position is read before clear(), which deletes the rows and with
    // them the current item; with no current row it starts at the first.
    const int current = std::max(0, currentLine());
    m_list->clear();
    QList<QTreeWidgetItem*> rows;
    for (qsizetype i = 0; i < m_sale->sale.lines.size(); ++i) {
        const SaleLine& line = m_sale->sale.lines.at(i);
        const double quantity = m_quantities.at(i);
        const double amount = returnedAmount(line, quantity);
        rows.append(new QTreeWidgetItem(
            QStringList{QString::number(i + 1), line.name, moneyText(line.price), quantityOf(line, line.quantity),
                        quantityOf(line, m_sale->soFar.returned.at(i)), quantityOf(line, m_sale->returnable(i)),
                        quantityOf(line, quantity), moneyText(amount)}));
    }
    // The list owns the rows from here on, and its clear() deletes them.
    m_list->addTopLevelItems(rows);
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
    // The old position may lie past the end of a newly loaded sale: position 4 in a list of 2 rows
    // becomes 1.
    if (!rows.isEmpty())
        m_list->setCurrentItem(rows.at(std::min<qsizetype>(current, rows.size() - 1)));
}

void ReturnWindow::showRefund() {
    if (!m_sale) {
        m_refund->setText(QStringLiteral("退款: ") + yuan(0));
        return;
    }
    // The same calculation confirm() makes, so the refund on the screen is the one recorded.
    const ReturnRecord planned = plannedReturn(*m_sale, m_quantities);
    const QString split = tendersText(planned.refunds());
    m_refund->setText(QStringLiteral("退款: ") + yuan(planned.total) +
                      (split.isEmpty() ? QString() : QStringLiteral("   ") + split));
}

int ReturnWindow::currentLine() const {
    // Rows stand in the order of the sale's lines, so the row's index also serves for m_sale and
    // m_quantities; -1 means no row is current.
    return m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
}

void ReturnWindow::editQuantity(const QString& typed) {
    const int line = currentLine();
    if (!m_sale || line < 0) {
        m_platform.dialogs.beep();
        return;
    }
    m_quantity->setText(typed.isEmpty() ? goodsNumberText(m_quantities.at(line)) : typed);
    m_quantity->setFocus();
    // A quantity taken from the list is selected, to be typed over. A digit that was just typed
    // must stay unselected, or the next one would replace it: 1 and then 2 has to give 12.
    if (typed.isEmpty())
        m_quantity->selectAll();
    else
        m_quantity->deselect();
}

void ReturnWindow::setQuantity() {
    const int line = currentLine();
    if (!m_sale || line < 0) {
        m_platform.dialogs.beep();
        return;
    }
    // The limit is what earlier returns left of the line. The quantity typed replaces the one set
    // before and is not added to it.
    const double returnable = m_sale->returnable(line);
    const SaleLine& sold = m_sale->sale.lines.at(line);
    const std::optional<double> quantity = typedReturnQuantity(m_quantity->text());
    // Counted goods come back by the unit; a scale label's line comes back whole or not at all,
    // since its amount is the label's and no part of it has a price of its own.
    const bool counted = !sold.weighing && sold.quantity == std::floor(sold.quantity);
    // With 3 returnable, counted goods take 0, 1, 2 or 3 and refuse 2.5; a weighed line with 1.235
    // returnable takes 0 or 1.235. A text that is no number fails the first test, before the value
    // is read.
    const bool allowed = quantity && *quantity <= returnable &&
                         (counted ? *quantity == std::floor(*quantity) : *quantity == 0 || *quantity == returnable);
    if (!allowed) {
        const QString most = goodsNumberText(returnable);
        m_platform.dialogs.showMessage(counted ? QStringLiteral("退货数量必须是0到%1的整数!").arg(most)
                                               : QStringLiteral("称重的商品只能整行退货, 退货数量是0或%1!").arg(most),
                                       QStringLiteral("提示"), Dialogs::Icon::Critical);
        m_quantity->setFocus();
        m_quantity->selectAll();
        return;
    }
    m_quantities[line] = *quantity;
    m_quantity->clear();
    // fillList builds new rows and selects the same position again, so the step to the next line
    // has to come after it. On the last line the selection stays.
    fillList();
    if (line + 1 < m_list->topLevelItemCount())
        m_list->setCurrentItem(m_list->topLevelItem(line + 1));
    showRefund();
    m_list->setFocus();
}

void ReturnWindow::returnAll() {
    if (!m_sale) {
        m_platform.dialogs.beep();
        return;
    }
    // A line with nothing left gets 0, never a negative quantity.
    for (qsizetype i = 0; i < m_quantities.size(); ++i)
        m_quantities[i] = std::max(0.0, m_sale->returnable(i));
    fillList();
    showRefund();
    m_confirm->setFocus();
}

void ReturnWindow::confirm() {
    if (!m_sale) {
        m_platform.dialogs.beep();
        return;
    }
    ReturnRecord planned = plannedReturn(*m_sale, m_quantities);
    // With all quantities at 0 the plan has no lines; the window beeps and stays open.
    if (planned.lines.isEmpty()) {
        m_platform.dialogs.beep();
        return;
    }
    // The sale's earlier returns go along as they were when it was loaded. The choice is stored
    // before accept() ends the loop, since choose() reads it right after.
    m_choice = ReturnChoice{std::move(planned), m_sale->soFar};
    accept();
}
