/*
 * Accepts TCP clients and joins each to its own connection to the server's Unix socket, copying
 * bytes both ways on one thread that sleeps in poll(). The test's thread never touches the sockets
 * while that thread runs: cut(), stall() and resume() change state under m_mutex and then write to
 * a pipe, which ends the poll so that run() sees the change. breakAt() only arms a trigger, which
 * forward() checks on each piece from a client.
 */
#include "support/tcpproxy.h"

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

int connectToUnixSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The address starts zeroed and the last byte is left alone, so the path stays terminated.
    std::strncpy(address.sun_path, name.constData(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; otherwise SIGPIPE could end the whole test process.
        const ssize_t written = send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

TcpProxy::TcpProxy(const QString& serverSocketPath) : m_serverSocketPath(serverSocketPath) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at zero, so the kernel picks a free one at bind, and getsockname reads it
    // back for port().
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("the proxy cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    int wakePipe[2];
    // Non-blocking at both ends: run() can drain the pipe until it is empty, and wake() cannot
    // hang on a full one.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("the proxy cannot make its pipe");
    m_wakeRead = wakePipe[0];
    m_wakeWrite = wakePipe[1];
    // Started last, because run() uses the listener and the pipe from its first round.
    m_thread = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy() {
    // The flag must be set before the wake, or the thread could go round once more and sleep for
    // good. Only after the join may the descriptors be closed, as the thread polls them until
    // then.
    m_stopping = true;
    wake();
    m_thread.join();
    for (Pair& pair : m_pairs)
        closePair(pair);
    close(m_listener);
    close(m_wakeRead);
    close(m_wakeWrite);
}

void TcpProxy::wake() {
    const char byte = 1;
    // The result can be ignored: if the pipe is full, the bytes waiting in it already wake the
    // poll.
    [[maybe_unused]] const ssize_t written = write(m_wakeWrite, &byte, 1);
}

void TcpProxy::cut() {
    {
        std::lock_guard lock(m_mutex);
        // The closing itself is left to run(), so no descriptor is closed while poll() is waiting
        // on it.
        m_cutRequested = true;
    }
    wake();
}

void TcpProxy::stall() {
    {
        std::lock_guard lock(m_mutex);
        m_stalled = true;
    }
    wake();
}

void TcpProxy::resume() {
    {
        std::lock_guard lock(m_mutex);
        m_stalled = false;
        // Also releases a single connection that a break with Then::Stall had stopped.
        for (Pair& pair : m_pairs)
            pair.stalled = false;
    }
    wake();
}

void TcpProxy::breakAt(const QByteArray& text, When when, Then then, int occurrence) {
    std::lock_guard lock(m_mutex);
    m_breakArmed = true;
    m_breakOccurrences = occurrence;
    m_breakText = text;
    m_breakWhen = when;
    m_breakThen = then;
    m_broken = false;
}

void TcpProxy::closePair(Pair& pair) {
    if (pair.client >= 0)
        close(pair.client);
    if (pair.server >= 0)
        close(pair.server);
    // -1 marks the pair as closed: run() erases such pairs, and a second call does nothing.
    pair.client = pair.server = -1;
}

// Called with the lock held.
bool TcpProxy::forward(Pair& pair, bool fromClient) {
    char buffer[65536];
    const int from = fromClient ? pair.client : pair.server;
    const int to = fromClient ? pair.server : pair.client;
    const ssize_t got = recv(from, buffer, sizeof(buffer), 0);
    // Zero is the end of the stream. Either end closing, or failing, takes the whole pair down.
    if (got <= 0)
        return false;
    // The count falls only for pieces that hold the text, so with occurrence 3 it goes 2, 1, 0 and
    // the third match breaks. The text must lie within one piece as received.
    if (fromClient && m_breakArmed && QByteArrayView(buffer, got).contains(m_breakText) && --m_breakOccurrences == 0) {
        m_breakArmed = false;
        m_broken = true;
        if (m_breakWhen == When::After && !writeAll(to, buffer, got))
            return false;
        if (m_breakThen == Then::Cut)
            return false;
        pair.stalled = true;
        m_stalled = m_stalled || m_breakThen == Then::StallEverything;
        return true;
    }
    return writeAll(to, buffer, got);
}

void TcpProxy::run() {
    while (!m_stopping) {
        // Rebuilt each round: the pipe is entry 0, the listener entry 1, and pair i has its client
        // at 2 + 2i and its server at 3 + 2i. The lock is released before poll(), so the control
        // methods are not blocked while it sleeps.
        std::vector<pollfd> polled{{m_wakeRead, POLLIN, 0}, {m_listener, POLLIN, 0}};
        {
            std::lock_guard lock(m_mutex);
            if (m_cutRequested) {
                for (Pair& pair : m_pairs)
                    closePair(pair);
                m_pairs.clear();
                m_cutRequested = false;
            }
            // A stalled pair is not read at all: what its ends send waits in the kernels' buffers.
            for (const Pair& pair : m_pairs) {
                const short events = m_stalled || pair.stalled ? 0 : POLLIN;
                polled.push_back({pair.client, events, 0});
                polled.push_back({pair.server, events, 0});
            }
        }
        if (poll(polled.data(), nfds_t(polled.size()), -1) < 0)
            continue;
        if (polled[0].revents & POLLIN) {
            char drained[64];
            while (read(m_wakeRead, drained, sizeof(drained)) > 0) {
            }
        }
        std::lock_guard lock(m_mutex);
        if (polled[1].revents & POLLIN) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++m_connections;
                const int server = connectToUnixSocket(m_serverSocketPath);
                // A client whose server connection fails is closed at once, though it has already
                // been counted in m_connections.
                if (server < 0)
                    close(client);
                else
                    m_pairs.push_back({client, server, false});
            }
        }
        // The pairs polled are the first ones of m_pairs: new ones were appended after them, and a
        // cut asked for meanwhile is done at the top of the next round.
        const size_t polledPairs = (polled.size() - 2) / 2;
        for (size_t i = 0; i < polledPairs && i < m_pairs.size(); ++i) {
            Pair& pair = m_pairs[i];
            const short fromClient = polled[2 + 2 * i].revents;
            const short fromServer = polled[3 + 2 * i].revents;
            bool open = pair.client >= 0;
            if (open && (fromClient & (POLLIN | POLLHUP | POLLERR)))
                open = forward(pair, true);
            // The client's piece just above may have stalled this pair, and then the server's
            // answer must not be passed on.
            if (open && !pair.stalled && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                open = forward(pair, false);
            if (!open)
                closePair(pair);
        }
        // Erased only after the loop, so that the indexes keep matching the polled entries.
        std::erase_if(m_pairs, [](const Pair& pair) { return pair.client < 0; });
    }
}
