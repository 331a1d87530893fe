#pragma once

#include "printing/printersettings.h"

class LinePrinter;

// The test slip a shop prints to set its receipt printer up: the 51-cell ruler with the
// column numbers under it, a line of Chinese and digits at the receipt's column stops, and
// the settings in use. With the cutter or the drawer enabled, the slip ends with their
// commands, as a receipt would. Returns the job reference; throws Failure as the printer
// does.
QString printCalibrationSlip(LinePrinter& printer, const PrinterSettings& settings);

// The printer as the shop reads it: the system's default printer or what Config.ini names.
QString printerDescription(const PrinterSettings& settings);
