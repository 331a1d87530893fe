#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// Receipt printers for tests, on real transports: each runs in a thread of its own, so that
// it answers the status request while the till waits for the answer, and keeps every byte
// it reads.
class FakePrinter {
public:
    enum class Behaviour {
        Ready,       // answers the status request: ready
        PaperOut,    // answers the status request: the paper has run out
        ClosesAtOnce // (network) takes the connection and closes it without a word
    };

    // How a printer misbehaves. The receipt's bytes are those after the status request the
    // till sends before the receipt (DLE EOT 2, DLE EOT 4).
    struct Script {
        // Answers the status request that comes before the receipt; one that comes after
        // the receipt's first byte.
        bool answersBefore = true;
        bool answersAfter = true;
        // Its answers say the paper has run out.
        bool paperOut = false;
        // Reads only so many of the receipt's bytes and then nothing more; -1 reads all.
        qsizetype readsOnly = -1;
        // (network) Closes the connection once it has read readsOnly bytes.
        bool closesAfterReading = false;
    };

    virtual ~FakePrinter();

    // What the till writes in Config.ini's 打印机 to reach this printer.
    QString address() const { return m_address; }
    // The bytes of every connection or opening that has ended.
    QByteArray received() const;
    // True once a connection or opening has ended.
    bool finished() const { return m_finished; }
    // The status requests read after the receipt's first byte, so far: the till has sent
    // the whole receipt when one comes.
    int requestsAfter() const { return m_requestsAfter; }

protected:
    explicit FakePrinter(const Script& script) : m_script(script) {}
    void start(int fd);
    // Ends the thread; the destructor of each kind calls it, while its run() still exists.
    void stop();
    // One step of one connection or opening: reads what comes and answers the status
    // requests as the script says; false once the writer has gone or the script closes.
    struct Reading {
        QByteArray data;
        qsizetype requestBytes = 0; // of the status request before the receipt
        qsizetype receiptBytes = 0;
        qsizetype scanned = 0;
    };
    bool serve(int fd, Reading& reading, bool canAnswer);
    void finish(Reading& reading);
    // Serves a device whose far end hangs up between openings (a pseudo-terminal, a FIFO):
    // what came in one opening is one job.
    void serveOpenings(int fd, bool canAnswer);
    virtual void run(int fd) = 0;

    Script m_script;
    QString m_address;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_finished = false;
    std::atomic<int> m_requestsAfter = 0;
    mutable std::mutex m_mutex;
    QByteArray m_received;

private:
    std::thread m_thread;
};

// A network printer: a listener on 127.0.0.1 on a port the system picks.
std::unique_ptr<FakePrinter> fakeNetworkPrinter(FakePrinter::Behaviour behaviour);
std::unique_ptr<FakePrinter> fakeNetworkPrinter(const FakePrinter::Script& script);
// A printer on a serial line: the device is a pseudo-terminal's far end.
std::unique_ptr<FakePrinter> fakeSerialPrinter(FakePrinter::Behaviour behaviour);
std::unique_ptr<FakePrinter> fakeSerialPrinter(const FakePrinter::Script& script);
// A printer behind a FIFO in the folder, which it holds open for reading: it cannot answer.
std::unique_ptr<FakePrinter> fakeFifoPrinter(const QString& folder, const FakePrinter::Script& script = {});
