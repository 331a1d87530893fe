/*
 * Converts between the states of a journal record and the words stored for them, and moves a
 * record out of printing with one conditional UPDATE. Writing, reading back and the UPDATE's
 * condition all take their words from stateText, so they cannot drift apart.
 */
#include "store/recordstate.h"

#include "store/sqlsupport.h"

#include <QSqlQuery>
#include <QVariant>

namespace sql {

QString stateText(SaleState state) {
    switch (state) {
    case SaleState::BeingPrinted:
        return QStringLiteral("打印中");
    case SaleState::Settled:
        return QStringLiteral("已结算");
    case SaleState::Dropped:
        return QStringLiteral("已作废");
    }
    return {};
}

SaleState stateFrom(const QString& text) {
    if (text == stateText(SaleState::Settled))
        return SaleState::Settled;
    if (text == stateText(SaleState::Dropped))
        return SaleState::Dropped;
    // Text that is neither 已结算 nor 已作废, empty text included, reads as still being printed.
    return SaleState::BeingPrinted;
}

bool markBeingPrinted(QSqlQuery& mark, int number, SaleState state, const QString& jobReference, const QString& remark,
                      const QString& what) {
    mark.bindValue(0, stateText(state));
    mark.bindValue(1, jobReference.isEmpty() ? QVariant() : QVariant(jobReference));
    mark.bindValue(2, remark.isEmpty() ? QVariant() : QVariant(remark));
    mark.bindValue(3, number);
    mark.bindValue(4, stateText(SaleState::BeingPrinted));
    run(mark, what);
    return mark.numRowsAffected() == 1;
}

} // namespace sql
