#pragma once

#include "store/store.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What `corvane-sales verify` finds: the journal's chain recomputed over a span of days, and
// each day's 业绩 held against the day's chained records.
struct ChainCheck {
    QString fromDayKey;
    QString toDayKey;
    // The places in the chain of the span's first and last record; none when it holds none.
    std::optional<std::pair<qint64, qint64>> positions;
    int checked = 0;
    // Each kind with the highest number of it finished before the chain began; none while the
    // chain is empty.
    std::optional<QList<std::pair<QString, qint64>>> start;

    // The first record that does not match: its link, its time where it can be read, and why.
    struct Mismatch {
        ChainLink link;
        QString timeText;
        QString reason;
    };
    std::optional<Mismatch> mismatch;
    // Finished records after the chain's start that it does not hold (one added behind the
    // till's back).
    QList<UnchainedRecord> unchained;

    // A day whose 业绩 differs from its chained records.
    struct DayDifference {
        QString dayKey;
        std::optional<double> takings;
        double chained = 0;
    };
    QList<DayDifference> takingsDiffer;
    int daysCompared = 0;
    // Days whose 业绩 holds sales from before the chain as well: not compared.
    QStringList daysPartlyBeforeChain;

    // The span's last record.
    std::optional<ChainLink> last;

    bool intact() const { return !mismatch && unchained.isEmpty() && takingsDiffer.isEmpty(); }
};

ChainCheck checkChain(Store& store, const QString& fromDayKey, const QString& toDayKey);

// The outcome as the command prints it.
QStringList chainCheckLines(const ChainCheck& check);
