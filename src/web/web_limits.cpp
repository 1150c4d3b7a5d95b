/*
 * Keeps one process-wide set of limits behind a mutex. Reads copy the whole set and writes replace
 * it whole, so no reader sees half a change.
 */
#include "web/web_limits.h"

#include <mutex>

namespace quill {
namespace {

std::mutex limitsLock;
WebLimits limitsInForce;

void putLimits(const WebLimits& limits) {
    std::lock_guard lock(limitsLock);
    limitsInForce = limits;
}

}  // namespace

WebLimits webLimits() {
    std::lock_guard lock(limitsLock);
    return limitsInForce;
}

ScopedWebLimits::ScopedWebLimits(const WebLimits& limits) : previous_(webLimits()) {
    putLimits(limits);
}

ScopedWebLimits::~ScopedWebLimits() {
    putLimits(previous_);
}

}  // namespace quill
