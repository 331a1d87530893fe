#pragma once

#include "printing/lineprinter.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Print jobs submitted to the CUPS scheduler through libcups, streamed from memory: no
// temporary file is written on the way, so a full temporary folder does not stop a receipt.

// A job the scheduler accepted: the queue it went to and its job id.
struct CupsJob {
    QString queue;
    int id = 0;
};

enum class CupsFormat { Pdf, Raw };

// The queue a job goes to, checked to take jobs now. An empty name stands for the default
// destination as CUPS chooses it for this user (PRINTER, then LPDEST, then lpoptions, then
// the scheduler's default). Throws Failure naming the queue and the reason: no scheduler,
// no such queue, a stopped queue, a queue that does not accept jobs.
QString readyCupsQueue(const QString& queue);

// Submits one document as one job and checks the job's state after the last byte: a job
// that is refused, aborted, cancelled or held is cancelled and reported as a Failure that
// names the queue.
CupsJob submitCupsJob(const QString& queue, const QByteArray& document, CupsFormat format, const QString& title);

// The job reference of a CUPS job, "QUEUE/ID", and back; nothing for another reference.
QString cupsJobReference(const CupsJob& job);
std::optional<CupsJob> cupsJobFromReference(const QString& reference);

// Whether the job reached the printer: it is printing or printed, or waits on the queue
// holding its document, so it has come out or will. A job waiting without its document
// (the program was ended before it sent it) is cancelled and did not reach the printer.
// Unknown when the scheduler cannot be asked.
JobFate cupsJobFate(const QString& queue, int jobId);
// The same for the newest job of this user submitted under the name, on any queue.
JobFate cupsNamedJobFate(const QString& jobName);
