#include "printing/cupsjob.h"

#include "core/failure.h"
#include "printing/printerfailure.h"

#include <cups/cups.h>

#include <memory>

namespace {

// The timeout of the connection to the scheduler; the scheduler answers at once on this
// machine or not at all.
constexpr int connectMilliseconds = 5000;
// Written to the scheduler in pieces of this size.
constexpr qsizetype writeChunk = 64 * 1024;

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Destination = std::unique_ptr<cups_dest_t, DestFree>;

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

QString lastCupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

Connection openConnection() {
    return Connection(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, connectMilliseconds, nullptr));
}

// The scheduler's address as the shop would look for it: a local socket or host:port.
QString schedulerAddress() {
    const QString server = QString::fromUtf8(cupsServer());
    return server.startsWith(u'/') ? server : server + u':' + QString::number(ippPort());
}

Connection connectToScheduler() {
    Connection http = openConnection();
    if (!http)
        throw Failure(printerFailure(QStringLiteral("无法连接打印服务"), schedulerAddress()));
    return http;
}

QString option(const cups_dest_t& dest, const char* name) {
    return QString::fromUtf8(cupsGetOption(name, dest.num_options, dest.options));
}

Destination findDestination(http_t* http, const QString& queue) {
    const QByteArray name = queue.toUtf8();
    Destination dest(cupsGetNamedDest(http, queue.isEmpty() ? nullptr : name.constData(), nullptr));
    if (!dest)
        throw Failure(queue.isEmpty() ? printerFailure(QStringLiteral("没有默认打印机"), QString())
                                      : printerFailure(QStringLiteral("没有这个打印队列"), queue));
    return dest;
}

// What the scheduler tells of a job of the queue: its job-state, 0 when it does not tell, and
// how many documents it holds, -1 when it does not tell.
struct JobStatus {
    int state = 0;
    int documents = -1;
};

JobStatus jobStatus(http_t* http, const QByteArray& queue, int jobId) {
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.constData()) != HTTP_URI_STATUS_OK)
        return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    const char* const wanted[] = {"job-state", "number-of-documents"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    const IppMessage response(cupsDoRequest(http, request, "/"));
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    JobStatus status;
    if (ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
        status.state = ippGetInteger(state, 0);
    if (ipp_attribute_t* documents = ippFindAttribute(response.get(), "number-of-documents", IPP_TAG_INTEGER))
        status.documents = ippGetInteger(documents, 0);
    return status;
}

// The reason a job in this state will not come out, empty when it is on its way.
QString jobStateFailure(int state) {
    switch (state) {
    case IPP_JSTATE_HELD:
        return QStringLiteral("打印任务被挂起");
    case IPP_JSTATE_STOPPED:
        return QStringLiteral("打印任务被停止");
    case IPP_JSTATE_CANCELED:
        return QStringLiteral("打印任务被取消");
    case IPP_JSTATE_ABORTED:
        return QStringLiteral("打印任务被中止");
    case 0:
        return QStringLiteral("无法查询打印任务");
    default:
        return QString();
    }
}

// A job has reached the printer once the scheduler prints it or has printed it, or holds its
// document to print later. A job whose document never came (the till was ended between
// creating the job and sending it) would wait for it for ever: it is cancelled, so that it
// cannot come out empty-handed later, and did not reach the printer.
JobFate fateOf(http_t* http, const QByteArray& queue, int jobId) {
    const JobStatus status = jobStatus(http, queue, jobId);
    switch (status.state) {
    case IPP_JSTATE_PROCESSING:
    case IPP_JSTATE_COMPLETED:
        return JobFate::Reached;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_STOPPED:
        if (status.documents != 0)
            return JobFate::Reached;
        cupsCancelJob2(http, queue.constData(), jobId, 0);
        return JobFate::Lost;
    default:
        return JobFate::Lost;
    }
}

// Streams the document into the job; the reason on failure, empty on success.
QString sendDocument(http_t* http, const QByteArray& name, int jobId, const QByteArray& document, CupsFormat format) {
    const char* mime = format == CupsFormat::Pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    if (cupsStartDocument(http, name.constData(), jobId, "receipt", mime, 1) != HTTP_STATUS_CONTINUE)
        return QStringLiteral("无法发送打印数据 (") + lastCupsError() + u')';
    for (qsizetype at = 0; at < document.size(); at += writeChunk) {
        const qsizetype length = std::min(writeChunk, document.size() - at);
        if (cupsWriteRequestData(http, document.constData() + at, size_t(length)) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(http, name.constData());
            return QStringLiteral("无法发送打印数据 (") + lastCupsError() + u')';
        }
    }
    if (cupsFinishDocument(http, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return QStringLiteral("打印任务被拒绝 (") + lastCupsError() + u')';
    return QString();
}

} // namespace

QString readyCupsQueue(const QString& queue) {
    const Connection http = connectToScheduler();
    const Destination dest = findDestination(http.get(), queue);
    const QString name = QString::fromUtf8(dest->name);
    if (option(*dest, "printer-is-accepting-jobs") == QStringLiteral("false"))
        throw Failure(printerFailure(QStringLiteral("打印机不接受打印任务"), name));
    if (option(*dest, "printer-state").toInt() == IPP_PSTATE_STOPPED)
        throw Failure(printerFailure(QStringLiteral("打印机出错"), name));
    return name;
}

CupsJob submitCupsJob(const QString& queue, const QByteArray& document, CupsFormat format, const QString& title) {
    const Connection http = connectToScheduler();
    const QByteArray name = queue.toUtf8();
    const int jobId = cupsCreateJob(http.get(), name.constData(), title.toUtf8().constData(), 0, nullptr);
    if (jobId <= 0) {
        const QString reason = cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
                                   ? QStringLiteral("打印机不接受打印任务")
                                   : QStringLiteral("无法创建打印任务 (") + lastCupsError() + u')';
        throw Failure(printerFailure(reason, queue));
    }
    QString reason = sendDocument(http.get(), name, jobId, document, format);
    if (reason.isEmpty())
        reason = jobStateFailure(jobStatus(http.get(), name, jobId).state);
    if (!reason.isEmpty()) {
        // A job left behind would come out later, after the sale had been rung up again.
        cupsCancelJob2(http.get(), name.constData(), jobId, 0);
        throw Failure(printerFailure(reason, queue));
    }
    return {queue, jobId};
}

QString cupsJobReference(const CupsJob& job) {
    return job.queue + u'/' + QString::number(job.id);
}

std::optional<CupsJob> cupsJobFromReference(const QString& reference) {
    const qsizetype slash = reference.lastIndexOf(u'/');
    bool isNumber = false;
    const int id = reference.sliced(slash + 1).toInt(&isNumber);
    if (slash <= 0 || !isNumber || id <= 0)
        return std::nullopt;
    return CupsJob{reference.first(slash), id};
}

JobFate cupsJobFate(const QString& queue, int jobId) {
    const Connection http = openConnection();
    if (!http)
        return JobFate::Unknown;
    return fateOf(http.get(), queue.toUtf8(), jobId);
}

JobFate cupsNamedJobFate(const QString& jobName) {
    const Connection http = openConnection();
    if (!http)
        return JobFate::Unknown;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http.get(), &jobs, nullptr, 1, CUPS_WHICHJOBS_ALL);
    if (count < 0)
        return JobFate::Unknown;
    const QByteArray title = jobName.toUtf8();
    const cups_job_t* newest = nullptr;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].title != nullptr && title == jobs[i].title && (!newest || jobs[i].id > newest->id))
            newest = &jobs[i];
    }
    const QByteArray queue = newest ? QByteArray(newest->dest) : QByteArray();
    const int jobId = newest ? newest->id : 0;
    cupsFreeJobs(count, jobs);
    return jobId > 0 ? fateOf(http.get(), queue, jobId) : JobFate::Lost;
}
