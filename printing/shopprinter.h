#pragma once

#include "printing/lineprinter.h"
#include "printing/printertransport.h"

// The printer Config.ini names (the key 打印机 and its companions): the system's default
// printer through CUPS as PDF when none is named; otherwise an ESC/POS receipt
// printer on a device file, on the network or behind a raw CUPS queue. The keys are read
// afresh for every document, so a change to Config.ini counts from the next receipt.
class ShopPrinter final : public LinePrinter {
public:
    // The folder holds Config.ini. The timeouts are those of a device or network printer.
    explicit ShopPrinter(QString folder, PrinterTimeouts timeouts = {})
        : m_folder(std::move(folder)), m_timeouts(timeouts) {}

    QString referenceBeforeSending() override;
    JobFate jobFate(const QString& reference, const QString& jobName) override;

protected:
    QString deliver(const PrintedDocument& document) override;

private:
    QString m_folder;
    PrinterTimeouts m_timeouts;
};
