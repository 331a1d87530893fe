#include "printing/printertransport.h"

#include "core/failure.h"
#include "printing/escpos.h"
#include "printing/printerfailure.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// How often a device is looked at while it takes its last bytes: it gives no event for it.
constexpr int drainMilliseconds = 10;

[[noreturn]] void fail(const QString& reason, const QString& printer, const QString& detail = QString()) {
    throw Failure(printerFailure(reason, printer) +
                  (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
}

QString systemError(int error = errno) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The time left of a step that may take several waits.
class Deadline {
public:
    explicit Deadline(int milliseconds) : m_milliseconds(milliseconds) { m_timer.start(); }
    int left() const { return int(std::max<qint64>(0, m_milliseconds - m_timer.elapsed())); }
    bool passed() const { return left() == 0; }

private:
    QElapsedTimer m_timer;
    int m_milliseconds;
};

// The events that came, 0 when none came in time.
short waitFor(int fd, short events, int milliseconds) {
    pollfd wanted{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&wanted, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? wanted.revents : 0;
}

void pause(int milliseconds) {
    ::poll(nullptr, 0, milliseconds);
}

// A FIFO whose reader goes away mid-receipt would end the program with SIGPIPE: while the
// till writes to a printer, the signal is held and the write fails with EPIPE instead.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeHeld() {
        if (!m_wasPending) {
            const timespec now{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_wasPending = false;
};

enum class Line { Device, Socket };

ssize_t writeSome(int fd, const char* bytes, size_t size, Line line) {
    return line == Line::Socket ? ::send(fd, bytes, size, MSG_NOSIGNAL) : ::write(fd, bytes, size);
}

// False with errno set when the bytes could not all be written; ETIMEDOUT when the printer
// took nothing for the stall time.
bool writeAll(int fd, const QByteArray& bytes, int stallMilliseconds, Line line) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t written = writeSome(fd, bytes.constData() + at, size_t(bytes.size() - at), line);
        if (written > 0) {
            at += written;
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!(waitFor(fd, POLLOUT, stallMilliseconds) & POLLOUT)) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

bool isDisconnection(int error) {
    return error == EPIPE || error == ECONNRESET || error == ECONNABORTED || error == ENOTCONN;
}

// The answers to status requests, each one byte, as many as came within the time.
struct Answers {
    QByteArray bytes;
    // The printer closed the connection or hung up.
    bool closed = false;
};

Answers readAnswers(int fd, qsizetype wanted, int milliseconds) {
    Answers answers;
    const Deadline deadline(milliseconds);
    while (answers.bytes.size() < wanted) {
        const short events = waitFor(fd, POLLIN, deadline.left());
        if (events == 0)
            break;
        char byte;
        const ssize_t count = ::read(fd, &byte, 1);
        if (count == 1) {
            answers.bytes += byte;
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            answers.closed = true;
            break;
        }
    }
    return answers;
}

// Whatever the printer said before now, so that a late answer is not taken for the next.
void discardInput(int fd) {
    char buffer[256];
    while (waitFor(fd, POLLIN, 0) & POLLIN) {
        if (::read(fd, buffer, sizeof buffer) <= 0)
            return;
    }
}

// Asks for the status before the receipt and returns how many answers came: 0 for a
// printer that does not answer. A printer that cannot print now is a failure.
qsizetype askStatusBefore(int fd, Line line, const PrinterTimeouts& timeouts, const QString& printer) {
    if (!writeAll(fd, escPosStatusRequest(), timeouts.writeMilliseconds, line)) {
        if (line == Line::Socket)
            fail(QStringLiteral("打印机断开了连接"), printer);
        return 0; // a device that takes nothing fails on the receipt's first write
    }
    const Answers answers = readAnswers(fd, 2, timeouts.statusMilliseconds);
    if (answers.closed && line == Line::Socket)
        fail(QStringLiteral("打印机断开了连接"), printer);
    if (const QString problem = escPosStatusProblem(answers.bytes); !problem.isEmpty())
        fail(problem, printer);
    return answers.bytes.size();
}

// A printer that answered before the receipt answers a request sent after it once it has
// read every byte before that request: the receipt received.
void confirmByStatus(int fd, Line line, qsizetype expected, const PrinterTimeouts& timeouts, const QString& printer) {
    discardInput(fd);
    if (!writeAll(fd, escPosStatusRequest(), timeouts.writeMilliseconds, line))
        fail(isDisconnection(errno) ? QStringLiteral("打印机断开了连接") : QStringLiteral("打印机没有确认收到小票"),
             printer);
    const Answers answers = readAnswers(fd, expected, timeouts.confirmMilliseconds);
    if (answers.bytes.size() < expected)
        fail(answers.closed ? QStringLiteral("打印机断开了连接") : QStringLiteral("打印机没有确认收到小票"), printer);
    if (const QString problem = escPosStatusProblem(answers.bytes); !problem.isEmpty())
        fail(problem, printer);
}

// A network printer that does not answer: the till closes its side, and the printer, having
// read everything, closes its own. One that closes with bytes unread resets the connection.
void closeInOrder(int fd, const PrinterTimeouts& timeouts, const QString& printer) {
    if (::shutdown(fd, SHUT_WR) != 0)
        fail(QStringLiteral("打印机断开了连接"), printer);
    const Deadline deadline(timeouts.confirmMilliseconds);
    char buffer[256];
    for (;;) {
        if (!(waitFor(fd, POLLIN, deadline.left()) & (POLLIN | POLLHUP | POLLERR)))
            fail(QStringLiteral("打印机没有确认收到小票"), printer);
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count > 0)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        int error = count < 0 ? errno : 0;
        socklen_t length = sizeof error;
        if (error == 0)
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            fail(QStringLiteral("打印机断开了连接"), printer);
        return;
    }
}

struct AddressesFree {
    void operator()(addrinfo* addresses) const { ::freeaddrinfo(addresses); }
};
using Addresses = std::unique_ptr<addrinfo, AddressesFree>;

// The addresses of the host. A name is looked up on a thread of its own, so that a resolver
// that does not answer keeps the till no longer than the connection's time; a lookup given up
// on ends by itself. Throws Failure.
Addresses lookUp(const QString& host, quint16 port, int milliseconds, const QString& printer) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &found) == 0)
        return Addresses(found);
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        int error = 0;
        addrinfo* found = nullptr;
    };
    const auto lookup = std::make_shared<Lookup>();
    hints.ai_flags = AI_NUMERICSERV;
    std::thread([lookup, name, service, hints] {
        addrinfo* result = nullptr;
        const int error = ::getaddrinfo(name.constData(), service.constData(), &hints, &result);
        const std::lock_guard lock(lookup->mutex);
        if (lookup->abandoned) {
            if (result)
                ::freeaddrinfo(result);
            return;
        }
        lookup->error = error;
        lookup->found = result;
        lookup->finished = true;
        lookup->done.notify_one();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return lookup->finished; })) {
        lookup->abandoned = true;
        fail(QStringLiteral("无法连接打印机"), printer, QStringLiteral("超时"));
    }
    if (lookup->error != 0)
        fail(QStringLiteral("无法连接打印机"), printer, QString::fromLocal8Bit(::gai_strerror(lookup->error)));
    return Addresses(lookup->found);
}

int connectTo(const QString& host, quint16 port, int milliseconds, const QString& printer) {
    const Addresses found = lookUp(host, port, milliseconds, printer);
    int error = ETIMEDOUT;
    int connected = -1;
    for (addrinfo* address = found.get(); address && connected < 0; address = address->ai_next) {
        FileDescriptor fd(::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (fd.get() < 0) {
            error = errno;
            continue;
        }
        if (::connect(fd.get(), address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) {
            error = errno;
            continue;
        }
        if (!(waitFor(fd.get(), POLLOUT, milliseconds) & (POLLOUT | POLLERR | POLLHUP))) {
            error = ETIMEDOUT;
            continue;
        }
        socklen_t length = sizeof error;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error == 0)
            connected = fd.release();
    }
    if (connected < 0)
        fail(QStringLiteral("无法连接打印机"), printer, systemError(error));
    return connected;
}

// A serial line or pseudo-terminal passes the bytes unchanged, without echo or line ends
// rewritten.
void makeRaw(int fd) {
    termios mode{};
    if (::isatty(fd) && ::tcgetattr(fd, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(fd, TCSANOW, &mode);
    }
}

// Waits until the device has passed on its last bytes: the reader of a FIFO has taken them
// all, a serial line has sent them, a USB printer can be written again (closing before
// would drop the last piece). False when that takes longer than the time.
bool drained(int fd, const struct stat& info, int milliseconds) {
    const Deadline deadline(milliseconds);
    if (S_ISFIFO(info.st_mode)) {
        int unread = 0;
        while (::ioctl(fd, FIONREAD, &unread) == 0 && unread > 0) {
            // A reader that went away leaves the bytes unread for good.
            if (deadline.passed() || (waitFor(fd, POLLOUT, 0) & POLLERR))
                return false;
            pause(drainMilliseconds);
        }
        return true;
    }
    if (!(waitFor(fd, POLLOUT, deadline.left()) & POLLOUT))
        return false;
    int queued = 0;
    while (::isatty(fd) && ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        if (deadline.passed())
            return false;
        pause(drainMilliseconds);
    }
    return true;
}

[[noreturn]] void writeFailed(int error, bool character, const QString& printer) {
    // A USB printer out of paper refuses the write with "no space".
    if (error == ENOSPC && character)
        fail(QStringLiteral("打印机缺纸"), printer);
    fail(QStringLiteral("无法写入打印机设备"), printer,
         error == ETIMEDOUT ? QStringLiteral("超时") : systemError(error));
}

} // namespace

void sendToDevice(const QString& path, const QByteArray& bytes, const QString& printer,
                  const PrinterTimeouts& timeouts) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        fail(QStringLiteral("找不到打印机设备"), printer, systemError());
    if (S_ISREG(info.st_mode))
        fail(QStringLiteral("不是打印机设备"), printer);
    // Never blocking: a FIFO without a reader, or a device that takes nothing, must not hold
    // the till. A FIFO is opened for writing only, or the till would read its own requests
    // back as answers.
    const bool fifo = S_ISFIFO(info.st_mode);
    const int flags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor device(::open(name.constData(), (fifo ? O_WRONLY : O_RDWR) | flags));
    // A device that can only be written to cannot answer either.
    bool readable = !fifo && device.get() >= 0;
    if (device.get() < 0 && !fifo)
        device.reset(::open(name.constData(), O_WRONLY | flags));
    if (device.get() < 0)
        fail(QStringLiteral("无法打开打印机设备"), printer, systemError());
    // What was opened counts, should the path have been replaced since.
    if (::fstat(device.get(), &info) != 0 || S_ISREG(info.st_mode))
        fail(QStringLiteral("不是打印机设备"), printer);
    const bool character = S_ISCHR(info.st_mode);
    readable = readable && character;
    makeRaw(device.get());
    const SigpipeHeld sigpipeHeld;
    const qsizetype answers = readable ? askStatusBefore(device.get(), Line::Device, timeouts, printer) : 0;
    if (!writeAll(device.get(), bytes, timeouts.writeMilliseconds, Line::Device))
        writeFailed(errno, character, printer);
    if (answers > 0)
        confirmByStatus(device.get(), Line::Device, answers, timeouts, printer);
    else if (!drained(device.get(), info, timeouts.confirmMilliseconds))
        fail(QStringLiteral("无法写入打印机设备"), printer, QStringLiteral("超时"));
}

void sendToNetworkPrinter(const QString& host, quint16 port, const QByteArray& bytes, const QString& printer,
                          const PrinterTimeouts& timeouts) {
    const FileDescriptor socket(connectTo(host, port, timeouts.connectMilliseconds, printer));
    const qsizetype answers = askStatusBefore(socket.get(), Line::Socket, timeouts, printer);
    if (!writeAll(socket.get(), bytes, timeouts.writeMilliseconds, Line::Socket)) {
        if (isDisconnection(errno))
            fail(QStringLiteral("打印机断开了连接"), printer);
        fail(QStringLiteral("无法发送到打印机"), printer, errno == ETIMEDOUT ? QStringLiteral("超时") : systemError());
    }
    if (answers > 0)
        confirmByStatus(socket.get(), Line::Socket, answers, timeouts, printer);
    else
        closeInOrder(socket.get(), timeouts, printer);
}
