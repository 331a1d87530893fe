#pragma once

#include "store/store.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
struct Platform;

// The terminal window: the cashier's screen for one sale at a time. It owns the operator
// name and the one database connection that every other window uses.
class Main final : public QMainWindow {
    Q_OBJECT
public:
    explicit Main(Platform& platform, QWidget* parent = nullptr);
    ~Main() override;

    // Start-up: print font, list, database path, connection, the operator's pending lines
    // removed, the empty list shown. A failure is reported and false returned.
    bool startUp();

    // Rebuilds the list and the total from the pending lines of the operator.
    void ReList();

    Platform& platform() const { return m_platform; }

    // No sale is under way: the list of the pending sale is empty.
    bool isBetweenSales() const;

    QString Manager;
    Store conn;

    QTreeWidget* bg = nullptr;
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

    // The menu commands; the catalogue and statistics commands are connected by the program.
    QAction* addGoodsCommand = nullptr;
    QAction* searchGoodsCommand = nullptr;
    QAction* editGoodsCommand = nullptr;
    QAction* showTotalsCommand = nullptr;
    QAction* printReportCommand = nullptr;
    QAction* settingsCommand = nullptr;
    QAction* aboutCommand = nullptr;

signals:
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
    void runStartUp();
    void fitColumnsToList();

    // Goods entry (goodsentry.cpp).
    bool goodsNumberKey(int code);
    void enterGoodsNumber();

    // Settlement (settlement.cpp).
    bool tenderKey(int code);
    void Settle();
    void Cancel();

    void about();

    Platform& m_platform;
};
