#pragma once

#include <QByteArray>
#include <QString>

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

// Whether the job has been sent to the printer whole (CUPS calls the job completed).
// False while it waits or prints, when it was aborted or cancelled, and when the
// scheduler cannot be asked.
bool cupsJobReachedPrinter(const QString& queue, int jobId);
