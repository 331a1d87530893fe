#pragma once

#include "core/failure.h"
#include "store/salereturn.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Store;
struct Platform;

// A return the cashier confirmed, and what the sale's returns had taken of it when it was
// shown, by which the store tells whether another till returned from it meanwhile. The
// return has no number, time, day or operator yet.
struct ReturnChoice {
    ReturnRecord record;
    ReturnsSoFar seen;
};

// The return window: a small modal window over the terminal window that takes goods back
// against the receipt they were sold on, with the keyboard alone. The cashier scans the
// receipt's barcode or types its sale number (单号) and Enter; the window shows the sale (its
// number, time, operator and tenders) and its lines with the quantity sold, already returned
// and returnable. Up and Down choose a line, Enter (or a digit) goes to the quantity box,
// Enter there sets the line's quantity to return (0 up to the returnable quantity), Escape
// there goes back to the list; "全部" (F2) sets every line to its returnable quantity. The
// refund and how it goes back by the sale's tenders stand below the list; "确定" (F12) takes
// the return, Escape or "取消" closes without one.
// Controls by object name: the box "单号", the labels "销售单" and "退款", the list "list",
// the box "数量", the buttons "全部", "确定" and "取消".
class ReturnWindow final : public QDialog {
    Q_OBJECT
public:
    // returnDays: the days after its day within which a sale may be returned; none, no limit.
    ReturnWindow(QWidget* parent, Store& store, Platform& platform, std::optional<int> returnDays);

    // Shows the window modal over its parent, with the sale of this number shown first when
    // one is given; returns the return confirmed, none when the window was closed without
    // one. A failure of the store inside the window closes it and is thrown from here, as
    // ServerUnreachable when it was one, so that no exception crosses the window's event loop.
    std::optional<ReturnChoice> choose(std::optional<int> saleNumber = std::nullopt);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& step);
    void findSale();
    void showSale(int number);
    void refuse(const QString& message);
    void fillList();
    void showRefund();
    void editQuantity(const QString& typed);
    void setQuantity();
    void returnAll();
    void confirm();
    int currentLine() const;

    Store& m_store;
    Platform& m_platform;
    const std::optional<int> m_returnDays;
    std::optional<SaleReturns> m_sale;
    // The quantity to return of each line of the sale.
    QList<double> m_quantities;
    std::optional<ReturnChoice> m_choice;
    std::optional<Failure> m_failure;
    bool m_unreachable = false;

    QLineEdit* m_number = nullptr;
    QLabel* m_saleText = nullptr;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLabel* m_refund = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_close = nullptr;
};
