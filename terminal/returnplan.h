#pragma once

#include "core/refundsplit.h"
#include "store/salereturn.h"

#include <QList>

// The sale's tenders as a return pays them back, in that order: cash (which takes the rest),
// cheque, card and the named tenders in the order of the sale's, each with what it paid and
// what earlier returns of the sale gave back to it.
QList<PaidTender> paidTenders(const SaleReturns& sale);

// What returning this quantity of a sale's line gives back: quantity times the unit price the
// receipt printed, or, for the whole line, all it came to (a scale label's line its amount).
double returnedAmount(const SaleLine& line, double quantity);

// The return of these quantities, one for each line of the sale (0 leaves the line): a line
// for each quantity above 0 at the unit price the sale's receipt printed, with its
// returnedAmount rounded to the cent; the refund the unrounded amounts come to, rounded to the
// cent, but never more than the sale was due less what its returns gave back before, split back
// by the sale's tenders. Its number, time, day and operator
// are the caller's.
ReturnRecord plannedReturn(const SaleReturns& sale, const QList<double>& quantities);
