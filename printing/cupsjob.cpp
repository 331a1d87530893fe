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

// job-state of a job of the queue, 0 when the scheduler does not tell.
int jobState(http_t* http, const QByteArray& queue, int jobId) {
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.constData()) != HTTP_URI_STATUS_OK)
        return 0;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    const IppMessage response(cupsDoRequest(http, request, "/"));
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return 0;
    ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    return state ? ippGetInteger(state, 0) : 0;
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

bool wasNotLost(int state) {
    return state >= IPP_JSTATE_PENDING && state != IPP_JSTATE_CANCELED && state != IPP_JSTATE_ABORTED;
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
        reason = jobStateFailure(jobState(http.get(), name, jobId));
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
    return wasNotLost(jobState(http.get(), queue.toUtf8(), jobId)) ? JobFate::Reached : JobFate::Lost;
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
    const bool reached = newest != nullptr && wasNotLost(newest->state);
    cupsFreeJobs(count, jobs);
    return reached ? JobFate::Reached : JobFate::Lost;
}
