/*
 * Limits how many connections may be opening to one address by counting entries in a map under one
 * mutex. take adds an entry, established starts its settling time and release erases it. No timer
 * runs: settled entries are dropped when take or retryAt next looks, and waiting threads learn of
 * changes through their Waiter callbacks.
 */
#include "web/connection_gate.h"

#include <algorithm>

namespace quill {

ConnectionGate::ConnectionGate(Rules rules, std::function<Clock::time_point()> now)
    : rules_(rules), now_(std::move(now)) {}

ConnectionGate& ConnectionGate::process() {
    // Linux keeps backlog + 1 connections waiting, 6 for a backlog of 5: four of ours leave
    // room for another client's handshake and for one the server takes a little late.
    static ConnectionGate gate(Rules{4, std::chrono::milliseconds(5)});
    return gate;
}

void ConnectionGate::forgetSettled(Clock::time_point now) {
    // An opening that is never established does not expire, so its holder must release it or the
    // address loses that place for good.
    std::erase_if(openings_, [&](const auto& entry) {
        return entry.second.established && entry.second.settled <= now;
    });
}

ConnectionGate::Slot ConnectionGate::take(const std::string& address) {
    std::lock_guard lock(mutex_);
    forgetSettled(now_());
    const auto opening = std::count_if(openings_.begin(), openings_.end(), [&](const auto& entry) {
        return entry.second.address == address;
    });
    if (opening >= rules_.perAddress) {
        ++refusals_;
        return 0;
    }
    const Slot slot = next_++;
    openings_.emplace(slot, Opening{address, false, {}});
    return slot;
}

void ConnectionGate::established(Slot slot) {
    std::lock_guard lock(mutex_);
    const auto found = openings_.find(slot);
    if (found == openings_.end() || found->second.established) {
        return;
    }
    found->second.established = true;
    found->second.settled = now_() + rules_.settle;
    // No place is free yet, but a waiter whose retryAt gave max() can now get a real time.
    wakeAll();
}

void ConnectionGate::release(Slot slot) {
    std::lock_guard lock(mutex_);
    if (openings_.erase(slot) != 0) {
        wakeAll();
    }
}

ConnectionGate::Clock::time_point ConnectionGate::retryAt(const std::string& address) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    forgetSettled(now);
    int opening = 0;
    Clock::time_point first = Clock::time_point::max();
    for (const auto& [slot, entry] : openings_) {
        if (entry.address == address) {
            ++opening;
            if (entry.established) {
                first = std::min(first, entry.settled);
            }
        }
    }
    // With a limit of four and four openings, two of them settling in 2 ms and 4 ms, this is the
    // time 2 ms ahead.
    return opening < rules_.perAddress ? now : first;
}

int ConnectionGate::millisecondsUntil(Clock::time_point when, int cap) {
    const Clock::time_point now = Clock::now();
    if (when <= now) {
        return 0;
    }
    // Rounded up, since 0.3 ms cut to 0 would mean that the time has come. The cap applies before
    // the cast, so even max() fits an int.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<long long>(left, cap));
}

void ConnectionGate::wakeAll() {
    for (const auto& [id, wake] : waiters_) {
        wake();
    }
}

ConnectionGate::Waiter::Waiter(ConnectionGate& gate, std::function<void()> wake) : gate_(gate) {
    std::lock_guard lock(gate_.mutex_);
    id_ = gate_.next_++;
    gate_.waiters_.emplace(id_, std::move(wake));
}

// wake runs under this same lock, so once the destructor returns it is neither running nor called
// again.
ConnectionGate::Waiter::~Waiter() {
    std::lock_guard lock(gate_.mutex_);
    gate_.waiters_.erase(id_);
}

}  // namespace quill
