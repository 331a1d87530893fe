#include "printing/shopprinter.h"

#include "printing/cupsjob.h"
#include "printing/escpos.h"
#include "printing/printersettings.h"
#include "printing/printertransport.h"
#include "printing/qtprinter.h"

QString ShopPrinter::deliver(const PrintedDocument& document) {
    const PrinterSettings settings = readPrinterSettings(m_folder);
    const PrinterTarget& target = settings.target;
    if (target.kind == PrinterTarget::Kind::System)
        return printOnSystemPrinter(document);
    // The queue is checked before the document is laid out, as the system printer is.
    const QString queue = target.kind == PrinterTarget::Kind::Cups ? readyCupsQueue(target.path) : QString();
    const QByteArray job = escPosJob(document, settings);
    switch (target.kind) {
    case PrinterTarget::Kind::Device:
        sendToDevice(target.path, job, target.text, m_timeouts);
        return sentReference;
    case PrinterTarget::Kind::Tcp:
        sendToNetworkPrinter(target.path, target.port, job, target.text, m_timeouts);
        return sentReference;
    case PrinterTarget::Kind::Cups:
        return cupsJobReference(submitCupsJob(queue, job, CupsFormat::Raw, systemJobTitle(document)));
    case PrinterTarget::Kind::System:
        break;
    }
    return QString();
}

QString ShopPrinter::referenceBeforeSending() {
    const PrinterTarget target = readPrinterSettings(m_folder).target;
    if (target.kind == PrinterTarget::Kind::Device || target.kind == PrinterTarget::Kind::Tcp)
        return noRecordReference(target.text);
    return {};
}

// A sale that kept no reference of its job (one written before the till kept its printer with
// it) went to the printer Config.ini names: when that keeps no record of its jobs, CUPS never had
// the job, and is not asked about it.
JobFate ShopPrinter::jobFate(const QString& reference, const QString& jobName) {
    if (reference.isEmpty() && isNoRecordReference(referenceBeforeSending()))
        return JobFate::NoRecord;
    return systemJobFate(reference, jobName);
}
