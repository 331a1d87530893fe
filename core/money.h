#pragma once

#include <QString>

// The money format "0.00": rounded half away from zero on the number's decimal value
// (15 significant digits, so 1.005 gives 1.01), at least one integer digit, no thousands
// separator, a minus sign before a negative value and never "-0.00".
QString moneyText(double amount);
