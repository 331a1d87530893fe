#pragma once

#include "core/amountdue.h"
#include "settings/configkeys.h"
#include "store/shift.h"
#include "terminal/countermenu.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class PendingList;
class ServerUnreachable;
class StatusLine;
class Store;
class StoreWaits;
struct PendingLine;
struct PendingLineId;
struct Platform;
struct Tender;

// The terminal window: the cashier's screen for one sale at a time, on the shop's connection
// conn for the operator Manager, with Config.ini in the program folder. Its controls carry
// their names as object names.
class Main final : public QMainWindow {
    Q_OBJECT
public:
    Main(Store& conn, const QString& Manager, const QString& folder, Platform& platform, QWidget* parent = nullptr);
    ~Main() override;

    // Start-up: print font, list, database path, connection, the operator's pending lines
    // removed (with the extensions on: held, marked 中断), the empty list shown. A failure
    // is reported and false returned.
    bool startUp(const ExtensionSettings& extensions);

    // Shows the pending lines of the operator, read from the database, in the list and their
    // total: rows of lines already shown are updated in place.
    void ReList();

    // No sale is under way: no settlement runs and the list of the pending sale is empty.
    bool isBetweenSales() const;

signals:
    // The menu commands that other parts of the program carry out.
    void addGoodsTriggered();
    void searchGoodsTriggered();
    void editGoodsTriggered();
    void showTotalsTriggered();
    void printReportTriggered();

    // Emitted when the window has been closed and its pending lines deleted.
    void closed();
    // Emitted at the end of a settlement that recorded takings.
    void settled();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void createMenus();
    void setTabOrder();
    void createTenderBoxes();
    void runStartUp();
    void fitColumnsToList();

    // Goods entry (goodsentry.cpp).
    bool goodsNumberKey(int code);
    void enterGoodsNumber();
    bool enterScaleLabel();

    // Settlement (settlement.cpp).
    bool tenderKey(int code);
    Tender tendered() const;
    bool tenderRefused(const Tender& tender, double due, bool takenOff);
    void clearTenderBoxes();
    void readyForTheNextScan();
    void Settle();
    void settlePendingSale();
    void Cancel();

    // The 收银 menu of the extensions (counter.cpp).
    void createCounterMenu();
    void runCounterCommand(CounterCommand command);
    void setSelectedQuantity();
    void removeSelectedLine();
    void holdSale();
    void recallSale();
    void holdLeftPendingSale();
    std::optional<int> undecidedSaleOf(const QList<PendingLine>& lines);
    void setDiscount();
    void dropDiscountOfAnEmptySale();
    // The shop extensions' tenders, discount and 抹零 are on: switched on, and the database
    // can keep them.
    bool paymentsOn() const;
    bool heldSalesOrSaySo();
    // The list's selected row and what it shows (counter.cpp).
    struct SelectedLine;
    std::optional<SelectedLine> selectedLineOrBeep();
    // Returns against a receipt (returngoods.cpp).
    void returnGoods();
    void takeGoodsBack();
    void selectLine(PendingLineId line, int orRow);
    // The shift and the drawer's cash (shiftcommands.cpp).
    void openShiftAtStartUp();
    bool askOpeningFloat();
    std::optional<Shift> openShiftOrSaySo();
    void moveCash(CashMovementKind kind);
    void recordCashMovement(CashMovementKind kind);
    void handOver();
    void handOverShift();
    QStringList handoverNotes();

    void about();

    // The database server could not be reached: said in a message box and kept on the status
    // line until the server is back; the till goes on.
    void reportUnreachable(const ServerUnreachable& unreachable);

    Store& conn;
    const QString Manager;
    const QString m_folder;
    Platform& m_platform;
    ExtensionSettings m_extensions;

    QTreeWidget* bg = nullptr;
    std::unique_ptr<PendingList> m_pendingList;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLabel* TotMoney = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    // The named tenders' boxes (Text5 …, each beside its caption Label5 …), one row below the others.
    QList<QLineEdit*> m_tenderBoxes;
    // What the list and TotMoney show of the pending sale, as ReList read it.
    struct ShownSale {
        double goodsTotal = 0;
        std::optional<Discount> discount;
    } m_shown;
    StatusLine* m_statusLine = nullptr;
    std::unique_ptr<StoreWaits> m_storeWaits;
};
