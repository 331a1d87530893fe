/*
 * Plays the printer's side of a TCP connection, a pseudo-terminal and a FIFO. Each constructor
 * opens its descriptor, sets the address and only then starts the thread, whose run() calls
 * serve() step by step and hands the bytes of a finished job to finish(). The network kind makes
 * one job of each connection; the other two share serveOpenings(), which tells openings apart by
 * the hang-up between them. The thread and the test share the received bytes under a mutex and the
 * flags and counter as atomics.
 */
#include "support/fakeprinters.h"

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The longest one wait lasts before a loop looks at m_stop again, so that stop() joins the thread
// soon.
constexpr int pollMilliseconds = 20;

// What the till asks before the receipt: the offline cause, then the paper sensor.
const QByteArray statusRequest("\x10\x04\x02\x10\x04\x04", 6);

// The printer's answer to DLE EOT n: n = 2 is the offline cause, n = 4 the paper sensor.
char statusAnswer(char n, bool paperOut) {
    if (n == 2)
        return char(paperOut ? 0x32 : 0x12);
    return char(paperOut ? 0x72 : 0x12);
}

// Returns false when the byte could not be sent, which serve() takes as the end of the connection.
bool answer(int fd, char n, bool paperOut) {
    const char byte = statusAnswer(n, paperOut);
    // Without MSG_NOSIGNAL, a till that has already closed its end would raise SIGPIPE and end the
    // whole test program. A pseudo-terminal is no socket, so send() fails there with ENOTSOCK and
    // write() does the work.
    ssize_t written = ::send(fd, &byte, 1, MSG_NOSIGNAL);
    if (written < 0 && errno == ENOTSOCK)
        written = ::write(fd, &byte, 1);
    return written == 1;
}

// Only PaperOut changes the script. ClosesAtOnce is passed to the network printer separately, and
// a serial printer given it behaves as Ready.
FakePrinter::Script scriptOf(FakePrinter::Behaviour behaviour) {
    FakePrinter::Script script;
    script.paperOut = behaviour == FakePrinter::Behaviour::PaperOut;
    return script;
}

class NetworkPrinter final : public FakePrinter {
public:
    NetworkPrinter(const Script& script, bool closesAtOnce) : FakePrinter(script), m_closesAtOnce(closesAtOnce) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is still zero at bind(), so the system picks a free one and getsockname() reads
        // it back for the address. Listening begins before the constructor returns, so a till can
        // connect before the thread first accepts.
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 4) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("cannot listen on 127.0.0.1");
        m_address = QStringLiteral("tcp://127.0.0.1:%1").arg(ntohs(address.sin_port));
        start(listener);
    }
    ~NetworkPrinter() override { stop(); }

private:
    void run(int listener) override {
        while (!m_stop) {
            pollfd wanted{listener, POLLIN, 0};
            if (::poll(&wanted, 1, pollMilliseconds) <= 0)
                continue;
            const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            // Each connection starts with a fresh Reading, so its status request is matched from
            // the first byte again.
            Reading reading;
            if (!m_closesAtOnce) {
                while (!m_stop && serve(connection, reading, true)) {
                }
            }
            ::close(connection);
            // This also runs for a connection closed at once or cut short by stop(): it counts as
            // ended, with whatever bytes were read.
            finish(reading);
        }
        ::close(listener);
    }

    bool m_closesAtOnce;
};

class SerialPrinter final : public FakePrinter {
public:
    explicit SerialPrinter(const Script& script) : FakePrinter(script) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The far end cannot be opened until grantpt() and unlockpt() have succeeded, so both come
        // before its name is given out.
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            qFatal("cannot open a pseudo-terminal");
        m_address = QString::fromLocal8Bit(::ptsname(master));
        start(master);
    }
    ~SerialPrinter() override { stop(); }

private:
    void run(int master) override {
        serveOpenings(master, true);
        ::close(master);
    }
};

class FifoPrinter final : public FakePrinter {
public:
    FifoPrinter(const QString& folder, const Script& script) : FakePrinter(script) {
        m_address = folder + QStringLiteral("/lp0");
        const QByteArray path = QFile::encodeName(m_address);
        // O_NONBLOCK lets the open return although no writer is there yet; a blocking open would
        // hang the constructor. mkfifo() fails on an existing path, so a folder holds one such
        // printer.
        const int reader =
            ::mkfifo(path.constData(), 0600) == 0 ? ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        if (reader < 0)
            qFatal("cannot make a FIFO in %s", qPrintable(folder));
        start(reader);
    }
    ~FifoPrinter() override { stop(); }

private:
    // The reader stays open between writers, so that the next writer can open the FIFO.
    void run(int reader) override {
        serveOpenings(reader, false);
        ::close(reader);
    }
};

} // namespace

FakePrinter::~FakePrinter() {
    stop();
}

// May be called twice: the derived destructor joins the thread, and the base destructor then finds
// nothing joinable.
void FakePrinter::stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void FakePrinter::start(int fd) {
    m_thread = std::thread([this, fd] { run(fd); });
}

QByteArray FakePrinter::received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

void FakePrinter::finish(Reading& reading) {
    std::lock_guard lock(m_mutex);
    // The bytes are added before m_finished turns true, so a test that sees finished() gets them
    // from received(). The flag is not lowered again for a second job.
    m_received += reading.data;
    m_finished = true;
    reading = Reading();
}

// A false from serve() means an idle device while no bytes have come, and the end of a job once
// some have. An opening that sent nothing is therefore not counted, and a job still open when
// stop() is called is not added to the received bytes.
void FakePrinter::serveOpenings(int fd, bool canAnswer) {
    Reading reading;
    while (!m_stop) {
        if (serve(fd, reading, canAnswer))
            continue;
        if (reading.data.isEmpty()) {
            // No one has the far end open yet: the hang-up stands, and poll would not wait.
            ::poll(nullptr, 0, pollMilliseconds);
            continue;
        }
        finish(reading);
    }
}

bool FakePrinter::serve(int fd, Reading& reading, bool canAnswer) {
    // The request before the receipt is read a byte at a time, so that not one byte of the
    // receipt is read beyond what the script allows.
    const bool beforeReceipt = canAnswer && reading.receiptBytes == 0 && reading.requestBytes < statusRequest.size();
    // The most this step may read. With readsOnly at 5000 and reads that fill the room, the
    // receipt comes as 4096 bytes, then 904, and then the room is 0. Without canAnswer no request
    // is expected first, and every byte counts as the receipt's.
    qsizetype room = 4096;
    if (beforeReceipt)
        room = 1;
    else if (m_script.readsOnly >= 0)
        room = std::min(room, m_script.readsOnly - reading.receiptBytes);
    // The limit is reached: the printer either closes, or keeps the descriptor open and reads
    // nothing more, so that the sender's data backs up.
    if (room == 0) {
        if (m_script.closesAfterReading)
            return false;
        ::poll(nullptr, 0, pollMilliseconds);
        return true;
    }
    pollfd wanted{fd, POLLIN, 0};
    if (::poll(&wanted, 1, pollMilliseconds) <= 0)
        return true;
    // Bytes can still be waiting when the far end hangs up, so POLLIN is looked at first and the
    // hang-up counts only once nothing is left to read.
    if (!(wanted.revents & POLLIN))
        return !(wanted.revents & (POLLHUP | POLLERR));
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, size_t(room));
    // Zero bytes is the end of the stream and ends the opening; EAGAIN only means nothing was
    // there after all, so the caller tries again.
    if (count <= 0)
        return count < 0 && errno == EAGAIN;
    reading.data.append(buffer, count);
    // A byte that does not match the expected request is taken as the receipt's first, and from
    // then on reads are no longer limited to one byte.
    if (beforeReceipt && buffer[0] == statusRequest.at(reading.requestBytes)) {
        ++reading.requestBytes;
        // Each request is three bytes long, so an answer is due at 3 and 6 bytes. The last byte
        // read, at index 2 or 5, is the n being asked for.
        if (reading.requestBytes % 3 == 0 && m_script.answersBefore &&
            !answer(fd, statusRequest.at(reading.requestBytes - 1), m_script.paperOut))
            return false;
        // Moves the scan past the request, so that the loop below does not count it among those
        // after the receipt began.
        reading.scanned = reading.data.size();
        return true;
    }
    reading.receiptBytes += count;
    // The scan stops two bytes short of the end, so a request split between two reads is still
    // found. If 10 04 are the last of 10 bytes, it halts at index 8 and finds the request there
    // when the eleventh byte arrives.
    for (; reading.scanned + 2 < reading.data.size(); ++reading.scanned) {
        if (reading.data[reading.scanned] == 0x10 && reading.data[reading.scanned + 1] == 0x04) {
            ++m_requestsAfter;
            if (canAnswer && m_script.answersAfter && !answer(fd, reading.data[reading.scanned + 2], m_script.paperOut))
                return false;
        }
    }
    return true;
}

std::unique_ptr<FakePrinter> fakeNetworkPrinter(FakePrinter::Behaviour behaviour) {
    return std::make_unique<NetworkPrinter>(scriptOf(behaviour), behaviour == FakePrinter::Behaviour::ClosesAtOnce);
}

std::unique_ptr<FakePrinter> fakeNetworkPrinter(const FakePrinter::Script& script) {
    return std::make_unique<NetworkPrinter>(script, false);
}

std::unique_ptr<FakePrinter> fakeSerialPrinter(FakePrinter::Behaviour behaviour) {
    return std::make_unique<SerialPrinter>(scriptOf(behaviour));
}

std::unique_ptr<FakePrinter> fakeSerialPrinter(const FakePrinter::Script& script) {
    return std::make_unique<SerialPrinter>(script);
}

std::unique_ptr<FakePrinter> fakeFifoPrinter(const QString& folder, const FakePrinter::Script& script) {
    return std::make_unique<FifoPrinter>(folder, script);
}
