#pragma once

#include <QString>

// The text of a printer failure: what went wrong, then the printer it concerns (a queue, a
// device file, a network address), so that the shop knows which printer to look at.
QString printerFailure(const QString& reason, const QString& printer);
