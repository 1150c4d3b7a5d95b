#pragma once
// The local wall clock, replaceable in tests so that texts built from it are exact.

#include <cstdint>

namespace quill {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The clock in use: the system's local time unless a test has put another in place.
const Clock& currentClock();
inline LocalTime localNow() {
    return currentClock().now();
}

// Puts a clock in place for the lifetime of this object. Tests only; not for use while
// other threads read the clock.
class ScopedClock {
  public:
    explicit ScopedClock(const Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    const Clock* previous_;
};

// A clock that always shows the same time, which a test may move.
class FixedClock : public Clock {
  public:
    explicit FixedClock(LocalTime time) : time_(time) {}
    LocalTime now() const override { return time_; }
    void set(LocalTime time) { time_ = time; }

  private:
    LocalTime time_;
};

}  // namespace quill
