#include "printing/printertransport.h"

#include "core/failure.h"
#include "printing/escpos.h"
#include "printing/printerfailure.h"

#include <QFile>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int connectMilliseconds = 3000;
constexpr int writeMilliseconds = 5000;
constexpr int statusMilliseconds = 1000;

[[noreturn]] void fail(const QString& reason, const QString& printer, const QString& detail = QString()) {
    throw Failure(printerFailure(reason, printer) +
                  (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + u')'));
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool waitFor(int fd, short events, int milliseconds) {
    pollfd wanted{fd, events, 0};
    int ready;
    do {
        ready = ::poll(&wanted, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (wanted.revents & events);
}

// False with errno set when the bytes could not all be written in time.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (written > 0) {
            at += written;
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!waitFor(fd, POLLOUT, writeMilliseconds)) {
            errno = ETIMEDOUT;
            return false;
        }
    }
    return true;
}

// The printer's answers to the status requests, as many as came within the time.
QByteArray deviceStatus(int fd) {
    QByteArray answers;
    if (!writeAll(fd, escPosStatusRequest()))
        return answers;
    while (answers.size() < 2 && waitFor(fd, POLLIN, statusMilliseconds)) {
        char byte;
        if (::read(fd, &byte, 1) != 1)
            break;
        answers += byte;
    }
    return answers;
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

} // namespace

void sendToDevice(const QString& path, const QByteArray& bytes, const QString& printer) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        fail(QStringLiteral("找不到打印机设备"), printer, systemError());
    const bool character = S_ISCHR(info.st_mode);
    const int flags = character ? O_NOCTTY | O_NONBLOCK | O_CLOEXEC : O_APPEND | O_CLOEXEC;
    FileDescriptor device(::open(name.constData(), O_RDWR | flags));
    // A device that can only be written to cannot answer either.
    const bool answers = character && device.get() >= 0;
    if (device.get() < 0)
        device.reset(::open(name.constData(), O_WRONLY | flags));
    if (device.get() < 0)
        fail(QStringLiteral("无法打开打印机设备"), printer, systemError());
    makeRaw(device.get());
    if (answers) {
        const QString problem = escPosStatusProblem(deviceStatus(device.get()));
        if (!problem.isEmpty())
            fail(problem, printer);
    }
    if (!writeAll(device.get(), bytes)) {
        // A USB printer out of paper refuses the write with "no space".
        if (errno == ENOSPC && character)
            fail(QStringLiteral("打印机缺纸"), printer);
        fail(QStringLiteral("无法写入打印机设备"), printer, systemError());
    }
    // The last piece may still be on its way to a USB printer, and closing would drop it;
    // the device shows it can be written again once that piece is through.
    if (character && !(waitFor(device.get(), POLLOUT, writeMilliseconds) &&
                       (!::isatty(device.get()) || ::tcdrain(device.get()) == 0)))
        fail(QStringLiteral("无法写入打印机设备"), printer, QStringLiteral("超时"));
}

void sendToNetworkPrinter(const QString& host, quint16 port, const QByteArray& bytes, const QString& printer) {
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(connectMilliseconds))
        fail(QStringLiteral("无法连接打印机"), printer, socket.errorString());
    socket.write(escPosStatusRequest());
    QByteArray answers;
    while (answers.size() < 2 && socket.state() == QAbstractSocket::ConnectedState &&
           (socket.bytesAvailable() > 0 || socket.waitForReadyRead(statusMilliseconds)))
        answers += socket.read(2 - answers.size());
    if (socket.state() != QAbstractSocket::ConnectedState)
        fail(QStringLiteral("打印机断开了连接"), printer);
    const QString problem = escPosStatusProblem(answers);
    if (!problem.isEmpty())
        fail(problem, printer);
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(writeMilliseconds))
            fail(QStringLiteral("无法发送到打印机"), printer, socket.errorString());
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState && !socket.waitForDisconnected(writeMilliseconds))
        fail(QStringLiteral("无法发送到打印机"), printer, socket.errorString());
}
