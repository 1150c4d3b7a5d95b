/*
 * Keeps one process-wide atomic flag that a scope object swaps in and later puts back, so
 * overlapping scopes must end in reverse order.
 */
#include "web/http2_offer.h"

#include <atomic>

namespace quill {
namespace {

std::atomic<bool> offerInForce{false};

}  // namespace

bool http2Offered() {
    return offerInForce.load();
}

ScopedHttp2Offer::ScopedHttp2Offer(bool offered) : previous_(offerInForce.exchange(offered)) {}

ScopedHttp2Offer::~ScopedHttp2Offer() {
    offerInForce.store(previous_);
}

}  // namespace quill
