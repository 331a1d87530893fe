#pragma once

#include "store/shift.h"

#include <QString>
#include <QStringList>

class LinePrinter;

// The slip of a cash movement as one document under jobName, returning the job reference:
// "存入", "取出" or "开钱箱", the date, the time and the operator, the shift and the movement's
// number, and for money in or out the amount and the reason. It asks the printer to open the
// cash drawer. A copy carries copyMark in front of its first line. Throws Failure when a step
// fails; a document abandoned half-way is dropped, never sent.
QString PrintCashSlip(LinePrinter& printer, const CashMovement& movement, const QString& jobName = {},
                      const QString& copyMark = {});

// What a handover shows and its 交班单 prints under its head: the shift's start and end, its
// sales, the totals per tender and the change, its returns and cash refunds, the cash put in and
// taken out, the drawer's openings, the float, the cash expected, counted and the difference,
// then the notes (a pending sale, held sales). A shift still open shows no end, count or difference.
QStringList handoverLines(const Shift& shift, const ShiftFigures& figures, const QStringList& notes);

// The 交班单 as one document under jobName: "交班单", the handover's date, its time and the
// operator, "班次: N", then handoverLines framed by rulers. Throws as PrintCashSlip.
QString PrintHandoverSlip(LinePrinter& printer, const Shift& shift, const ShiftFigures& figures,
                          const QStringList& notes, const QString& jobName = {}, const QString& copyMark = {});
