#pragma once

#include "core/amountdue.h"

#include <QString>
#include <QStringList>

// The payment keys of Config.ini in the program folder, read and never written back.

// The most named tenders 付款方式 may give: their boxes fill one row of the terminal window.
constexpr int mostNamedTenders = 4;

// 付款方式: the names of the tenders beside cash, cheque and card, comma-separated
// ("微信,支付宝"; the full-width "，" of a Chinese input method too), blanks around a name
// dropped. Absent or empty: none. Throws Failure naming the key and its value for more than
// mostNamedTenders names, an empty name, or a name given twice or that of 现金, 支票 or 刷卡.
QStringList readTenderNames(const QString& folder);

// 抹零: 0 (the default), 角 or 元. Throws Failure naming the key and a value it does not take.
RoundOff readRoundOff(const QString& folder);
