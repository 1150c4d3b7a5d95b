#pragma once
// How many new connections to one address (IP and port) may be opening at the same time, across
// every thread of the process.
//
// A busy server keeps a short queue of connections it has not yet accepted (a backlog of 5 is
// common); a handshake that arrives while the queue is full is dropped, and the client sends it
// again only after a second. Five workers that each open a handful of connections at the same
// moment overflow such a queue, so every opening takes a slot here first. A slot is held from
// the socket's opening until the connection has been established for a moment (`settle`, the
// time a live server's accept loop needs to take it off its queue), or until the transfer ends.
//
// Thread-safe. Connections kept open and used again take no slot.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace quill {

class ConnectionGate {
  public:
    using Clock = std::chrono::steady_clock;
    using Slot = std::uint64_t;  // 0: none

    struct Rules {
        int perAddress = 4;
        std::chrono::milliseconds settle{5};
    };

    explicit ConnectionGate(Rules rules, std::function<Clock::time_point()> now = &Clock::now);
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    // The gate every transfer of the process goes through.
    static ConnectionGate& process();

    // A slot for a new connection to address, or 0 when perAddress connections are opening
    // there already.
    Slot take(const std::string& address);
    // The slot's connection is established: it counts for `settle` more, then no longer.
    void established(Slot slot);
    // The slot's transfer ended (or its socket was never opened). Unknown slots are ignored.
    void release(Slot slot);

    // When an opening to address refused now may be tried again: now when a slot is free, the
    // time the first established connection settles, or max() when only another connection's
    // establishment or end frees one (the waiters below are woken then).
    Clock::time_point retryAt(const std::string& address);

    // Openings refused since the process started.
    std::uint64_t refusals() const { return refusals_.load(); }

    // Milliseconds from now until when, at most cap; 0 once it has come.
    static int millisecondsUntil(Clock::time_point when, int cap);

    // While it lives, wake is called whenever a slot is established or released. It runs under
    // the gate's lock and must only signal (curl_multi_wakeup, a flag), never block or call
    // back into the gate.
    class Waiter {
      public:
        Waiter(ConnectionGate& gate, std::function<void()> wake);
        ~Waiter();
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;

      private:
        ConnectionGate& gate_;
        std::uint64_t id_;
    };

  private:
    struct Opening {
        std::string address;
        bool established = false;
        Clock::time_point settled;  // when established
    };

    // Drops the settled openings; under the lock.
    void forgetSettled(Clock::time_point now);
    void wakeAll();

    const Rules rules_;
    const std::function<Clock::time_point()> now_;
    std::mutex mutex_;
    std::map<Slot, Opening> openings_;
    std::map<std::uint64_t, std::function<void()>> waiters_;
    std::uint64_t next_ = 1;
    std::atomic<std::uint64_t> refusals_{0};
};

}  // namespace quill
