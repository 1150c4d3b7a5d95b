#pragma once
// Whether an answer is a shop's or category's listing page. Marketplaces show a verification
// page (status 200), a login page or an error to clients that ask too often: such a page must
// not count as a page without items.

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "intake/page_fetch.h"

namespace quill {

// True when the page holds a listing page's own marks: its page information or its count of
// items found.
bool hasListingMarks(std::string_view pageText);

// Why the answer is not a listing page from host (as typed, port included), in the log's
// words (GBK); empty when it is one. itemsFound: the layouts found items on it.
std::string listingPageFault(const PageAnswer& answer, std::string_view host, bool itemsFound);

// The waits before the second and the third read of a page that failed.
using PageRetryWaits = std::vector<std::chrono::milliseconds>;
PageRetryWaits defaultPageRetryWaits();

// Waits that long; false, at once, when stop is requested.
bool waitUnlessStopped(std::chrono::milliseconds wait, const std::stop_token& stop);

}  // namespace quill
