#pragma once

#include "store/store.h"

#include <QString>

class QElapsedTimer;
class StatusLine;

// The till's side of the store's waits on a server. Outside a settlement an operation runs on the
// window's thread, as every handler's work does. During a settlement it runs on a thread of its
// own while the window goes on painting (input waits until it is done); once it has waited half a
// second the busy cursor shows and the status line says what the till waits for.
class StoreWaits final : public OperationWaits {
public:
    explicit StoreWaits(StatusLine& statusLine) : m_statusLine(statusLine) {}

    void run(const QString& name, const std::function<void()>& operation) override;

    // The scope of a settlement.
    class Settling {
    public:
        explicit Settling(StoreWaits& waits) : m_waits(waits) { ++m_waits.m_settling; }
        ~Settling();
        Settling(const Settling&) = delete;
        Settling& operator=(const Settling&) = delete;

    private:
        StoreWaits& m_waits;
    };
    bool settling() const { return m_settling > 0; }

    // What the status line says while an operation waits, in place of what it waits for; empty
    // gives that again.
    void setWaitingText(const QString& text) { m_waitingText = text; }
    // Waits ms with the window painted and the busy cursor on, the status line saying text.
    void pause(const QString& text, int ms);

private:
    // Runs the event loop, input excepted, until done is true; the busy cursor and the status
    // line from the moment the wait, begun when waited was started, has lasted half a second.
    void waitPainting(const QString& text, const std::function<bool()>& done, const QElapsedTimer& waited);

    StatusLine& m_statusLine;
    int m_settling = 0;
    QString m_waitingText;
};
