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

// The tenders: 现金, 支票 and 刷卡, and the named ones that 付款方式 of Config.ini gives.
constexpr auto cashTenderName = u"现金";
constexpr auto chequeTenderName = u"支票";
constexpr auto cardTenderName = u"刷卡";
bool isNamedTender(const QString& name);

// One tender of a sale and its amount.
struct TenderAmount {
    QString name;
    double amount = 0;
    bool operator==(const TenderAmount&) const = default;
};

// Cash, cheque and card, then the named ones in their order: those above zero, as a receipt
// prints them.
QList<TenderAmount> tendersAboveZero(double cash, double cheque, double card, const QList<TenderAmount>& named);

// The amounts tendered as the tender boxes read them, in the boxes' order: cash, cheque and
// card, then the named tenders. A zero or negative amount is no tender.
struct Tender {
    QList<TenderAmount> amounts;

    // The documented boxes' tenders.
    static Tender cashChequeCard(double cash, double cheque, double card) {
        return {{{QString::fromUtf16(cashTenderName), cash},
                 {QString::fromUtf16(chequeTenderName), cheque},
                 {QString::fromUtf16(cardTenderName), card}}};
    }

    // The tendered total: the amounts above zero, summed in the boxes' order.
    double total() const {
        double sum = 0;
        for (const TenderAmount& tender : amounts) {
            if (tender.amount > 0)
                sum += tender.amount;
        }
        return sum;
    }
    // The amount of the tender of that name; 0 for one not given.
    double amountOf(const QString& name) const {
        for (const TenderAmount& tender : amounts) {
            if (tender.name == name)
                return tender.amount;
        }
        return 0;
    }
};

// A sale of the journal is written as being printed before its receipt goes to the printer,
// and becomes settled together with its takings, or dropped when its receipt never got there.
enum class SaleState { BeingPrinted, Settled, Dropped };

// One sale of the journal 销售单 with its lines of 销售明细. The tenders are those above
// zero (a tender that is not is 0), as the receipt printed them; change is tendered total
// minus the amount due, which is the goods total less the discount and the round-off (see
// core/amountdue.h). The shop name and the footer note are those the receipt printed.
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
    // The named tenders above zero, in the order of their boxes (销售付款).
    QList<TenderAmount> namedTenders;
    // Every tender above zero is kept on its own in 销售付款 too, as the shop extensions keep them.
    bool tendersKept = false;
    // Read back from the journal: its rows of 销售付款 as they stand, in the order of 行号.
    QList<TenderAmount> tenderRows;
    // 优惠 and 抹零, to the cent.
    double discount = 0;
    double roundOff = 0;
    double change = 0;
    QString shopName;
    QString note;
    SaleState state = SaleState::BeingPrinted;
    QString jobReference;
    // What the journal says happened to the sale beyond its state.
    QString remark;
    QList<SaleLine> lines;

    double tendered() const;
    // Every tender above zero: cash, cheque and card, then the named ones.
    QList<TenderAmount> tenders() const;
    double amountDue() const;
};
