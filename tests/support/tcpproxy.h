#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A TCP proxy on 127.0.0.1 in front of a server's Unix socket, between a till and its database
// server. It forwards on a thread of its own, so that it keeps going while the test's thread is
// inside a statement of the till. It can cut every connection, stall them (nothing forwarded
// either way while both ends stay open and their kernels acknowledge, as a stopped server or a
// hung middlebox does), and break one connection at the first client message that holds a text.
class TcpProxy {
public:
    explicit TcpProxy(const QString& serverSocketPath);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    quint16 port() const { return m_port; }

    // Closes every connection now; new ones are taken and forwarded.
    void cut();
    // Forwards nothing on any connection, open or new, until resume().
    void stall();
    void resume();

    // At the occurrence-th piece a client sends that holds text (any piece, for an empty text):
    // the connection is cut or stalled (or every connection, open and new, is, until resume()),
    // before the piece is forwarded to the server, or after it was (the server does the statement;
    // its answer never reaches the client). One break at a time, used once.
    enum class When { Before, After };
    enum class Then { Cut, Stall, StallEverything };
    void breakAt(const QByteArray& text, When when, Then then, int occurrence = 1);
    // True once the break has happened.
    bool broken() const { return m_broken; }

    // Connections accepted so far.
    int connections() const { return m_connections; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool stalled = false;
    };
    void run();
    void wake();
    void closePair(Pair& pair);
    // Forwards what is there from one end to the other; false when the pair is to be closed.
    bool forward(Pair& pair, bool fromClient);

    QString m_serverSocketPath;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    quint16 m_port = 0;
    std::mutex m_mutex;
    std::vector<Pair> m_pairs;
    bool m_cutRequested = false;
    bool m_stalled = false;
    bool m_breakArmed = false;
    int m_breakOccurrences = 0;
    QByteArray m_breakText;
    When m_breakWhen = When::Before;
    Then m_breakThen = Then::Cut;
    std::atomic<bool> m_broken = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_connections = 0;
    std::thread m_thread;
};
