/*
 * Hands out the random source in use through one atomic pointer, which starts at the per-thread
 * generator and which ScopedRandom swaps for its lifetime.
 */
#include "common/random_source.h"

#include <atomic>
#include <random>

namespace quill {
namespace {

class ThreadRandom : public RandomSource {
  public:
    std::uint32_t below(std::uint32_t bound) override {
        // Each thread seeds its own engine on its first call, so drawing needs no lock.
        thread_local std::mt19937 engine{std::random_device{}()};
        return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(engine);
    }
};

ThreadRandom systemRandom;
std::atomic<RandomSource*> activeRandom{&systemRandom};

}  // namespace

RandomSource& currentRandom() {
    return *activeRandom.load(std::memory_order_acquire);
}

// Remembers the source it replaces, so nested scopes must end in reverse order.
ScopedRandom::ScopedRandom(RandomSource& source)
    : previous_(activeRandom.exchange(&source, std::memory_order_acq_rel)) {}

ScopedRandom::~ScopedRandom() {
    activeRandom.store(previous_, std::memory_order_release);
}

}  // namespace quill
