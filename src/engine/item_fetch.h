#pragma once
// Getting an item's gateway answer into the worker's document, moving through the
// credentials while the gateway refuses them.

#include <chrono>
#include <optional>
#include <string>

#include "engine/item_context.h"
#include "gateway/credential_pool.h"

namespace quill {

// What a gateway error answer means for the item, after the open platform's public error-code
// table: the item is gone (or its parameters invalid), the computer's clock is off, the app
// key is refused for good, a call limit is reached (codes 4 to 8, sub-codes
// "accesscontrol.…": waiting or another key clears it), or anything else (a service error,
// "isp.…"), which may clear a moment later.
enum class GatewayRefusal { ItemGone, ClockOff, KeyRefused, CallLimit, Other };
GatewayRefusal classifyGatewayError(const std::string& code, const std::string& subCode);

// True for error answers that no other credential can change: missing or invalid
// parameters (codes 40 and 41) and items that do not exist or were deleted.
bool isItemError(const std::string& code, const std::string& subCode);

// True for refusals of the app key itself that waiting cannot clear: missing or
// insufficient permissions (11, 12, 13), a missing or invalid signature (24, 25), a missing
// or invalid app key (28, 29).
bool isKeyError(const std::string& code);

// Leaves the item's answer in ctx.xml and gives nothing, or says why there is none. A call
// that times out, cannot connect or gets HTTP 5xx is tried again after ctx.retryWaits, and so
// is an error answer of no known class, which then fails the item with its code; a key
// refused for good is marked in the pool and passed over; the call limit moves round the keys
// with the busy wait after the last one, until the run's notices say that no call has been
// answered for their patience (CallLimitSpent). A stopped run gives nothing.
std::optional<ItemFailure> fetchItem(
    const ItemContext& ctx, CredentialPool& pool, const std::string& itemId,
    std::chrono::milliseconds busyWait = std::chrono::milliseconds(5000));

}  // namespace quill
