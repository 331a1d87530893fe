#include "support/fakeprinters.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int pollMilliseconds = 20;

// The printer's answer to DLE EOT n: n = 2 is the offline cause, n = 4 the paper sensor.
char statusAnswer(char n, FakePrinter::Behaviour behaviour) {
    const bool paperOut = behaviour == FakePrinter::Behaviour::PaperOut;
    if (n == 2)
        return char(paperOut ? 0x32 : 0x12);
    return char(paperOut ? 0x72 : 0x12);
}

class NetworkPrinter final : public FakePrinter {
public:
    explicit NetworkPrinter(Behaviour behaviour) : FakePrinter(behaviour) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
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
            QByteArray data;
            qsizetype scanned = 0;
            if (m_behaviour != Behaviour::ClosesAtOnce) {
                while (!m_stop && serve(connection, data, scanned)) {
                }
            }
            ::close(connection);
            std::lock_guard lock(m_mutex);
            m_received += data;
            m_finished = true;
        }
        ::close(listener);
    }
};

class SerialPrinter final : public FakePrinter {
public:
    explicit SerialPrinter(Behaviour behaviour) : FakePrinter(behaviour) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            qFatal("cannot open a pseudo-terminal");
        m_address = QString::fromLocal8Bit(::ptsname(master));
        start(master);
    }
    ~SerialPrinter() override { stop(); }

private:
    // The far end hangs up between openings; what came in one opening is one job.
    void run(int master) override {
        QByteArray data;
        qsizetype scanned = 0;
        while (!m_stop) {
            if (serve(master, data, scanned))
                continue;
            if (data.isEmpty()) {
                // No one has the far end open yet: the hang-up stands, and poll would not wait.
                ::poll(nullptr, 0, pollMilliseconds);
                continue;
            }
            std::lock_guard lock(m_mutex);
            m_received += data;
            m_finished = true;
            data.clear();
            scanned = 0;
        }
        ::close(master);
    }
};

} // namespace

FakePrinter::~FakePrinter() {
    stop();
}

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

bool FakePrinter::serve(int fd, QByteArray& data, qsizetype& scanned) {
    pollfd wanted{fd, POLLIN, 0};
    if (::poll(&wanted, 1, pollMilliseconds) <= 0)
        return true;
    if (wanted.revents & POLLIN) {
        char buffer[4096];
        const ssize_t count = ::read(fd, buffer, sizeof(buffer));
        if (count > 0) {
            data.append(buffer, count);
            for (; scanned + 2 < data.size(); ++scanned) {
                if (data[scanned] == 0x10 && data[scanned + 1] == 0x04) {
                    const char answer = statusAnswer(data[scanned + 2], m_behaviour);
                    if (::write(fd, &answer, 1) != 1)
                        return false;
                }
            }
            return true;
        }
        return false;
    }
    return !(wanted.revents & (POLLHUP | POLLERR));
}

std::unique_ptr<FakePrinter> fakeNetworkPrinter(FakePrinter::Behaviour behaviour) {
    return std::make_unique<NetworkPrinter>(behaviour);
}

std::unique_ptr<FakePrinter> fakeSerialPrinter(FakePrinter::Behaviour behaviour) {
    return std::make_unique<SerialPrinter>(behaviour);
}
