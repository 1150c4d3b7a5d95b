/*
 * Supplies the local time through one atomic pointer, which starts at the system clock and which a
 * scoped object swaps for another clock and later puts back.
 */
#include "common/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace quill {
namespace {

class SystemClock : public Clock {
  public:
    LocalTime now() const override {
        // Read once, so that the seconds and the milliseconds belong to the same instant;
        // 1700000000123 ms since the epoch gives 123 as the milliseconds.
        const auto now = std::chrono::system_clock::now();
        const auto sinceEpoch = now.time_since_epoch();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
        return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
                         local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
    }
};

const SystemClock systemClock;
std::atomic<const Clock*> activeClock{&systemClock};

}  // namespace

const Clock& currentClock() {
    return *activeClock.load(std::memory_order_acquire);
}

ScopedClock::ScopedClock(const Clock& clock)
    : previous_(activeClock.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() {
    activeClock.store(previous_, std::memory_order_release);
}

}  // namespace quill
