#pragma once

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

// The end-of-day report of one day, from its settled sales in the journal and its row of 业绩.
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
    // With the shop extensions' tenders kept one by one: each tender used, cash, cheque and card
    // first, then the named ones in the order first used, with its total and its number of sales.
    struct TenderTotal {
        QString name;
        double amount = 0;
        int sales = 0;
    };
    QList<TenderTotal> tenders;
    double change = 0;
    // Largest amount first.
    QList<ArticleSold> articles;
    std::optional<double> takings;
    // The day lies before the journal began: 业绩 alone knows of it.
    bool beforeJournal = false;
    // The day's records in the journal's chain, with the hash of the last; none where the
    // chain holds none of the day.
    std::optional<ChainDay> chain;

    // What the drawer should hold of the day's sales: cash taken minus change given.
    double drawerCash() const { return cash - change; }
    // The day's 业绩 row and the journal agree to the cent.
    bool takingsAgree() const;
};

DayReport dayReport(const QString& dayKey, const QList<SaleRecord>& sales, std::optional<double> takings,
                    bool beforeJournal);

// The text followed by blanks up to this many character cells (a Chinese character takes
// two), and one blank at least, for columns of the report and the list.
QString padToCells(const QString& text, int cells);

// The report as it is shown and printed, one text per line, within the 51 columns of a receipt.
QStringList dayReportLines(const DayReport& report);
