#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// Receipt printers for tests, on real transports: each runs in a thread of its own, so that
// it answers the status request while the till waits for the answer, and keeps every byte
// it receives.
class FakePrinter {
public:
    enum class Behaviour {
        Ready,       // answers the status request: ready
        PaperOut,    // answers the status request: the paper has run out
        ClosesAtOnce // (network) takes the connection and closes it without a word
    };

    virtual ~FakePrinter();

    // What the till writes in Config.ini's 打印机 to reach this printer.
    QString address() const { return m_address; }
    // The bytes of every connection or opening that has ended.
    QByteArray received() const;
    // True once a connection or opening has ended.
    bool finished() const { return m_finished; }

protected:
    explicit FakePrinter(Behaviour behaviour) : m_behaviour(behaviour) {}
    void start(int fd);
    // Ends the thread; the destructor of each kind calls it, while its run() still exists.
    void stop();
    // Reads what comes, answers status requests; true while the writer stays.
    bool serve(int fd, QByteArray& data, qsizetype& scanned);
    virtual void run(int fd) = 0;

    Behaviour m_behaviour;
    QString m_address;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_finished = false;
    mutable std::mutex m_mutex;
    QByteArray m_received;

private:
    std::thread m_thread;
};

// A network printer: a listener on 127.0.0.1 on a port the system picks.
std::unique_ptr<FakePrinter> fakeNetworkPrinter(FakePrinter::Behaviour behaviour);
// A printer on a serial line: the device is a pseudo-terminal's far end.
std::unique_ptr<FakePrinter> fakeSerialPrinter(FakePrinter::Behaviour behaviour);
