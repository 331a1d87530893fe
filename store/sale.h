#pragma once

#include "core/scalelabel.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One line of a sale as its receipt printed it. A scale label's line keeps the amount the
// label gave it, which need not be quantity times price.
struct SaleLine {
    double goodsNumber = 0;
    QString name;
    double quantity = 0;
    double price = 0;
    std::optional<Weighing> weighing{};
    double subtotal() const { return weighing ? weighing->amount : quantity * price; }
    bool operator==(const SaleLine&) const = default;
};

// The amounts tendered in cash, cheque and card, as the tender boxes read them; a zero or
// negative amount is no tender.
struct Tender {
    double cash = 0;
    double cheque = 0;
    double card = 0;

    // The tendered total: the amounts above zero, summed in the order cash, cheque, card.
    double total() const {
        double sum = 0;
        for (double amount : {cash, cheque, card}) {
            if (amount > 0)
                sum += amount;
        }
        return sum;
    }
};

// A sale of the journal is written as being printed before its receipt goes to the printer,
// and becomes settled together with its takings, or dropped when its receipt never got there.
enum class SaleState { BeingPrinted, Settled, Dropped };

// One sale of the journal 销售单 with its lines of 销售明细. The tenders are those above
// zero (a tender that is not is 0), as the receipt printed them; change is tendered total
// minus goods total. The shop name and the footer note are those the receipt printed.
struct SaleRecord {
    int number = 0;
    // To the second. Read back from the journal only for the sales of one receipt (sale,
    // salesBeingPrinted); the readers of a day or a month give timeText alone.
    QDateTime time;
    // The time as the journal stores it, local time "yyyy-MM-dd hh:mm:ss"; filled by every
    // reader of the journal, so that a month is read without a time-zone conversion per sale.
    QString timeText;
    QString dayKey; // yyyymmdd
    QString operatorName;
    double goodsTotal = 0;
    double cash = 0;
    double cheque = 0;
    double card = 0;
    double change = 0;
    QString shopName;
    QString note;
    SaleState state = SaleState::BeingPrinted;
    QString jobReference;
    // What the journal says happened to the sale beyond its state.
    QString remark;
    QList<SaleLine> lines;

    double tendered() const { return cash + cheque + card; }
};
