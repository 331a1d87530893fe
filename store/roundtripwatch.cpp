#include "store/roundtripwatch.h"

#include <sys/socket.h>

namespace sql {

RoundTripWatch::~RoundTripWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The watching thread is woken only when it waits for an operation at all: one that sleeps
// towards an earlier deadline finds the later one when it wakes, so that an operation costs two
// locks and no switch to another thread.
void RoundTripWatch::arm(int socket, std::chrono::milliseconds bound) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_socket = socket;
        m_deadline = std::chrono::steady_clock::now() + bound;
        m_cut = false;
        // Started with the first operation: a program that never reaches a server runs none.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { watch(); });
        wake = m_idle;
    }
    if (wake)
        m_changed.notify_all();
}

bool RoundTripWatch::disarm() {
    std::lock_guard lock(m_mutex);
    m_socket = -1;
    return m_cut;
}

// The socket is shut down under the lock that disarm takes, so that it is never one that the
// connection has closed meanwhile and the number reused.
void RoundTripWatch::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_socket < 0) {
            m_idle = true;
            m_changed.wait(lock);
            m_idle = false;
            continue;
        }
        if (m_changed.wait_until(lock, m_deadline) == std::cv_status::timeout && m_socket >= 0 &&
            std::chrono::steady_clock::now() >= m_deadline) {
            shutdown(m_socket, SHUT_RDWR);
            m_cut = true;
            m_socket = -1;
        }
    }
}

RoundTripWatch::Armed::Armed(RoundTripWatch* watch, int socket, std::chrono::milliseconds bound)
    : m_watch(socket >= 0 ? watch : nullptr), m_socket(socket), m_bound(bound) {
    resume();
}

RoundTripWatch::Armed::~Armed() {
    pause();
}

void RoundTripWatch::Armed::pause() {
    if (m_watch && m_armed)
        m_cut = m_watch->disarm() || m_cut;
    m_armed = false;
}

void RoundTripWatch::Armed::resume() {
    if (m_watch && !m_armed && !m_cut) {
        m_watch->arm(m_socket, m_bound);
        m_armed = true;
    }
}

} // namespace sql
