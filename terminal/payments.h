#pragma once

#include "core/amountdue.h"

#include <QString>

// What the till says once at start-up when the extensions are on and the database cannot
// take the tenders and discounts.
QString paymentsOffMessage();

// The prompt of 优惠's input box, and the discount as its default text shows it ("10%", "5.00").
QString discountPrompt();
QString discountText(const Discount& discount);
