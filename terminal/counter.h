#pragma once

#include <QString>

// What the till says once at start-up when the extensions are on and the database cannot
// take the held sales.
QString heldSalesOffMessage();

// The remark of a held sale that a start-up made from the lines a run left behind.
QString interruptedRemark();

// Refuses the recall of a held sale made of the lines of a sale still being printed.
QString waitingHeldSaleMessage(int held, int sale);

// Refuses a typed quantity that is not a whole number from smallest to 9999.
QString quantityRefusedMessage(int smallest);

// Refuses a quantity for a scale label's line, and a quantity typed before a label.
QString weighedQuantityMessage();

// Refuses a scale label whose check digit does not match its other digits.
QString scaleCheckDigitMessage();

// What the till says once at start-up when the extensions are on with label formats and the
// database cannot take the scale labels' lines.
QString weighedLinesOffMessage();
