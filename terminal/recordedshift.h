#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class LinePrinter;
class Store;
class StoreWaits;
struct CashMovement;
struct Shift;
struct ShiftFigures;

// Records a cash movement (存入, 取出, 开钱箱) under the journal's rule: written as being printed,
// its slip printed opening the cash drawer, and settled once the printer has the slip. A slip
// that fails leaves the movement dropped and throws the printer's failure: nothing moved. None
// when its shift is no longer open, and then nothing is written or printed.
std::optional<int> moveCashWithSlip(Store& conn, LinePrinter& printer, CashMovement movement, StoreWaits& waits);

// Hands the shift over under the same rule: its end and figures written as being printed, the
// 交班单 printed, the shift closed once the printer has it. A 交班单 that fails leaves the shift
// open as it was and throws the printer's failure. False when the shift is no longer open.
bool handOverWithSlip(Store& conn, LinePrinter& printer, const Shift& handover, const ShiftFigures& figures,
                      const QStringList& notes, StoreWaits& waits);

// The names the slips' jobs go to the printer under, by which they are found again.
QString cashSlipJobName(const CashMovement& movement);
QString handoverJobName(const Shift& shift);

// The start-up's questions for a slip that only the paper can tell about, naming its printer.
QString leftCashMovementQuestion(const CashMovement& movement, const QString& printer);
QString leftHandoverQuestion(const Shift& shift, const QString& printer);

// What the till says when the extensions are on and the database cannot take the shifts.
QString shiftsOffMessage();
