#pragma once

#include "store/sale.h"
#include "store/salereturn.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A cashier's shift 班次: opened with the drawer's float (备用金), handed over (交班) with the cash
// counted. One operator has at most one shift that is open or being handed over. Its records are
// the operator's sales and returns numbered after those the journal held when it opened, up to
// those it held at the handover, and the cash movements that name it.
enum class ShiftState {
    Open,         // 当班
    BeingPrinted, // 打印中: its 交班单 is being printed
    HandedOver,   // 已交班
};

struct Shift {
    int number = 0;
    QString operatorName;
    // As stored, "yyyy-MM-dd hh:mm:ss"; the end is empty while the shift is open.
    QString startText;
    QString endText;
    // The day of the handover (yyyymmdd); empty while the shift is open.
    QString dayKey;
    double openingFloat = 0;
    // Set at the handover.
    double expectedCash = 0;
    double countedCash = 0;
    double difference = 0;
    ShiftState state = ShiftState::Open;
    // The highest sale and return numbers when the shift opened, and at its handover.
    int salesBefore = 0;
    int returnsBefore = 0;
    int lastSale = 0;
    int lastReturn = 0;
    QString jobReference;
    QString remark;

    QDateTime start() const;
    QDateTime end() const;
};

// What a cash movement 存取款 is: cash put into the drawer, taken out of it, or the drawer opened
// without a sale (金额 0).
enum class CashMovementKind { In, Out, DrawerOpened };

// One cash movement of a shift, kept under the journal's rule as a sale is: written as being
// printed before its slip goes out, settled once the printer has the slip, dropped when the slip
// never got there.
struct CashMovement {
    int number = 0;
    int shiftNumber = 0;
    QDateTime time; // to the second
    QString timeText;
    QString dayKey;
    QString operatorName;
    CashMovementKind kind = CashMovementKind::In;
    double amount = 0;
    // The cashier's reason (存银行, 找零备用).
    QString reason;
    SaleState state = SaleState::BeingPrinted;
    QString jobReference;
    // What happened to it beyond its state, as a sale's 说明.
    QString remark;
};

// 存入, 取出, 开钱箱: the kind as 存取款's 类别 holds it and as the slips name it.
QString cashMovementKindText(CashMovementKind kind);

// A shift's settled records as the journal holds them.
struct ShiftRecords {
    QList<SaleRecord> sales;
    QList<ReturnRecord> returns;
    QList<CashMovement> movements;
};

// What a shift's settled records come to.
struct ShiftFigures {
    int sales = 0;
    // Per tender, as tendered: 现金, 支票 and 刷卡 always, then the named tenders as first met.
    QList<TenderAmount> tenders;
    double change = 0;
    int returns = 0;
    double refunds = 0;
    double cashRefunds = 0;
    int cashIns = 0;
    double cashIn = 0;
    int cashOuts = 0;
    double cashOut = 0;
    int drawerOpenings = 0;

    // The cash the drawer should hold: the float, plus the cash taken, less the change given
    // and the cash refunded, plus the cash put in, less the cash taken out; to the cent.
    double expectedCash(double openingFloat) const;
};

ShiftFigures shiftFigures(const ShiftRecords& records);
