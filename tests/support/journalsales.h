#pragma once

#include "store/store.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A sale written into a shop's journal through the store, as a settlement writes it: the goods
// total the lines' subtotals, the change what is tendered beyond the amount due, the day that
// of its time.
struct JournalSale {
    QDateTime time{};
    QList<SaleLine> lines{};
    double cash = 0;
    double cheque = 0;
    double card = 0;
    // As the shop extensions settle a sale: the named tenders, the discount and the round-off,
    // and every tender kept one by one in 销售付款.
    QList<TenderAmount> namedTenders{};
    double discount = 0;
    double roundOff = 0;
    bool tendersKept = false;
    QString shopName{};
    QString note{};
    QString jobReference{};
};

// How the sale ends: settled (its job "recorded/1"), dropped for a printer failure, or left
// being printed, as a run ended while printing leaves it.
enum class SaleEnd { Settled, Dropped, BeingPrinted };

// Returns the sale's number.
int addJournalSale(Store& store, const JournalSale& sale, SaleEnd end = SaleEnd::Settled);
