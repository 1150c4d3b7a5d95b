#pragma once
// Getting an item's gateway answer into the worker's document, moving through the
// credentials while the gateway refuses them.

#include <chrono>
#include <string>

#include "engine/item_context.h"
#include "gateway/credential_pool.h"

namespace quill {

enum class FetchOutcome {
    Answered,     // the document holds an answer without an error message (or nothing)
    ItemRefused,  // the gateway says the item does not exist or the request is invalid
};

// True for error answers that no other credential can change: missing or invalid
// parameters (codes 40 and 41) and items that do not exist or were deleted.
bool isItemError(const std::string& code, const std::string& subCode);

FetchOutcome fetchItem(const ItemContext& ctx, CredentialPool& pool, const std::string& itemId,
                       std::chrono::milliseconds busyWait = std::chrono::milliseconds(5000));

}  // namespace quill
