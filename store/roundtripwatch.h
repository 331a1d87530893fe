#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sql {

// Cuts a server connection whose operation has waited longer than its bound for the server's
// answers, so that a stalled server or network ends as a failed statement instead of a frozen
// program. Keepalives and tcp_user_timeout catch a peer that has gone; statement_timeout a server
// that works too long; neither catches a server whose machine still acknowledges every packet
// while nothing answers (a stopped server process, a stalled proxy). The cut is a shutdown of the
// socket: the waiting library call returns at once with the connection lost.
class RoundTripWatch {
public:
    RoundTripWatch() = default;
    ~RoundTripWatch();
    RoundTripWatch(const RoundTripWatch&) = delete;
    RoundTripWatch& operator=(const RoundTripWatch&) = delete;

    // Watches the socket from now on; one operation at a time.
    void arm(int socket, std::chrono::milliseconds bound);
    // Stops watching; true when the watch cut the connection meanwhile.
    bool disarm();

    // Armed for the scope of one operation; a paused scope (a slow visitor between two reads) lets
    // the socket be until it resumes.
    class Armed {
    public:
        Armed(RoundTripWatch* watch, int socket, std::chrono::milliseconds bound);
        ~Armed();
        Armed(const Armed&) = delete;
        Armed& operator=(const Armed&) = delete;
        // True once the watch has cut the connection of this operation.
        bool cut() const { return m_cut; }
        void pause();
        void resume();

    private:
        RoundTripWatch* m_watch;
        int m_socket;
        std::chrono::milliseconds m_bound;
        bool m_armed = false;
        bool m_cut = false;
    };

private:
    void watch();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    int m_socket = -1;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_cut = false;
    bool m_idle = false;
    bool m_stopping = false;
};

} // namespace sql
