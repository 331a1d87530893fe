#pragma once

#include "platform/lineprinter.h"

// The line model on the system's default printer, through Qt PrintSupport.
class QtLinePrinter final : public LinePrinter {
protected:
    void deliver(const PrintedDocument& document) override;
};
