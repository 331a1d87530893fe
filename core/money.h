#pragma once

#include <QString>

// The money format "0.00": rounded half away from zero on the number's decimal value
// (15 significant digits, so 1.005 gives 1.01), at least one integer digit, no thousands
// separator, a minus sign before a negative value and never "-0.00".
QString moneyText(double amount);

// The amount rounded to the cent as moneyText rounds it, so that a stored amount and its
// printed text agree: 0.745 gives 0.75, 1.005 gives 1.01.
double roundedToCent(double amount);

// The amount as the money format writes it: rounded to the cent as moneyText rounds, and 0
// (never -0) for an amount that rounds to 0.00. Money is kept so in the books.
double moneyRounded(double amount);
