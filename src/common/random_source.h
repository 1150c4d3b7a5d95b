#pragma once
// Random numbers for markers and the like, replaceable in tests.

#include <cstdint>

namespace quill {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // A number from 0 to bound - 1 (bound > 0). Safe to call from several threads.
    virtual std::uint32_t below(std::uint32_t bound) = 0;
};

// The source in use: a per-thread generator seeded from the system unless a test has put
// another in place.
RandomSource& currentRandom();

// Puts a source in place for the lifetime of this object. Tests only.
class ScopedRandom {
  public:
    explicit ScopedRandom(RandomSource& source);
    ~ScopedRandom();
    ScopedRandom(const ScopedRandom&) = delete;
    ScopedRandom& operator=(const ScopedRandom&) = delete;

  private:
    RandomSource* previous_;
};

}  // namespace quill
