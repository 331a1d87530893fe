#pragma once

#include "store/salereturn.h"
#include "store/store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One article of a day's sales: its lines summed by goods number and printed name, those
// sold by weight apart from those counted (a price label without a weight counts 1).
struct ArticleSold {
    double goodsNumber = 0;
    QString name;
    bool byWeight = false;
    double quantity = 0; // kilograms when by weight
    double amount = 0;
};

// The end-of-day report of one day, from its settled sales and returns in the journal and its
// row of 业绩.
struct DayReport {
    QString dayKey;
    int sales = 0;
    int dropped = 0;
    double goodsTotal = 0;
    // The discounts and round-offs of the day's sales, and what was due after them.
    double discount = 0;
    double roundOff = 0;
    double amountDue = 0;
    double cash = 0;
    double cheque = 0;
    double card = 0;
    // Each tender of the day, cash, cheque and card first, then the named ones in the order first
    // used: what the day's sales paid with it and in how many sales, and what its returns gave
    // back to it.
    struct TenderTotal {
        QString name;
        double sold = 0;
        int sales = 0;
        double refunded = 0;
    };
    QList<TenderTotal> tenders;
    // Some of the day's sales kept their tenders one by one (the shop extensions'): the report
    // shows each tender's sales, to be held against the payment providers' bills.
    bool tendersKept = false;
    double change = 0;
    // The day's settled returns: their number, the refunds and what went back to each tender.
    int returns = 0;
    int droppedReturns = 0;
    double refunds = 0;
    double refundCash = 0;
    double refundCheque = 0;
    double refundCard = 0;
    // Sold less returned, largest amount first.
    QList<ArticleSold> articles;
    std::optional<double> takings;
    // The day lies before the journal began: 业绩 alone knows of it.
    bool beforeJournal = false;
    // The day's records in the journal's chain, with the hash of the last; none where the
    // chain holds none of the day.
    std::optional<ChainDay> chain;
    // The shifts opened or handed over on the day, and its settled cash movements.
    QList<Shift> shifts;
    QList<CashMovement> cashMovements;

    // The day's takings as 业绩 should hold them: what the sales were due less the refunds.
    double net() const { return amountDue - refunds; }
    // What the drawer should hold of the day: cash taken, less change given and cash refunded.
    double drawerCash() const { return cash - change - refundCash; }
    // The day's 业绩 row and the journal agree to the cent.
    bool takingsAgree() const;
};

// The returns are those of the day, whatever day their sales were made on.
DayReport dayReport(const QString& dayKey, const QList<SaleRecord>& sales, const QList<ReturnRecord>& returns,
                    std::optional<double> takings, bool beforeJournal);

// The text followed by blanks up to this many character cells (a Chinese character takes
// two), and one blank at least, for columns of the report and the list.
QString padToCells(const QString& text, int cells);

// The report as it is shown and printed, one text per line, within the 51 columns of a receipt.
// A day with returns shows the amounts per tender in three columns: sales, returns and net.
QStringList dayReportLines(const DayReport& report);
