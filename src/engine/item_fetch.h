#pragma once
// Getting an item's gateway answer into the worker's document, moving through the
// credentials while the gateway refuses them.

#include <chrono>
#include <optional>
#include <string>

#include "engine/item_context.h"
#include "gateway/credential_pool.h"

namespace quill {

// True for error answers that no other credential can change: missing or invalid
// parameters (codes 40 and 41) and items that do not exist or were deleted.
bool isItemError(const std::string& code, const std::string& subCode);

// True for refusals of the app key itself that waiting cannot clear: missing or
// insufficient permissions (11, 12, 13), a missing or invalid signature (24, 25), a missing
// or invalid app key (28, 29).
bool isKeyError(const std::string& code);

// Leaves the item's answer in ctx.xml and gives nothing, or says why there is none. A call
// that times out, cannot connect or gets HTTP 5xx is tried again after ctx.retryWaits; a key
// refused for good is marked in the pool and passed over; other refusals (the call limit)
// move round the keys with the busy wait after the last one. A stopped run gives nothing.
std::optional<ItemFailure> fetchItem(
    const ItemContext& ctx, CredentialPool& pool, const std::string& itemId,
    std::chrono::milliseconds busyWait = std::chrono::milliseconds(5000));

}  // namespace quill
