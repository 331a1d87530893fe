#pragma once

#include <QString>

// The money format "0.00": rounded half away from zero on the number's decimal value
// (15 significant digits, so 1.005 gives 1.01), at least one integer digit, no thousands
// separator, a minus sign before a negative value and never "-0.00".
QString moneyText(double amount);

// The amount rounded to the cent as moneyText rounds it, so that a stored amount and its
// printed text agree: 0.745 gives 0.75, 1.005 gives 1.01.
double roundedToCent(double amount);
