/*
 * Decides whether a fetched page counts as a listing, and supplies the waits between tries.
 * listingPageFault tests the transfer first, then where the answer ended up, then the page's own
 * marks, so an earlier, more specific reason wins. Its result is log text, and an empty one means
 * success. Nothing here keeps state between calls.
 */
#include "intake/listing_page.h"

#include <condition_variable>
#include <mutex>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "web/address_parts.h"

namespace quill {
namespace {

// The address up to its query: enough to tell the seller where the page went.
std::string withoutQuery(std::string_view address) {
    const std::string plain = withoutPassword(address);
    return plain.substr(0, plain.find('?'));
}

}  // namespace

bool hasListingMarks(std::string_view pageText) {
    return gbkContains(pageText, "<span class=\"page-info\">") ||
           gbkContains(pageText, "共搜索到<span>"_gbk);
}

std::string listingPageFault(const PageAnswer& answer, std::string_view host, bool itemsFound) {
    const TransferOutcome& outcome = answer.outcome;
    if (!outcome.answered() || outcome.httpStatus >= 400) {
        return transferReason(outcome);
    }
    // Items found by a layout are proof enough, so a listing without either mark still passes.
    const bool listing = itemsFound || hasListingMarks(answer.text);
    if (!outcome.finalAddress.empty()) {
        const AddressParts went = splitAddress(outcome.finalAddress);
        if (asciiLower(went.path).find("login") != std::string::npos) {
            return "被转到了登录页（"_gbk + withoutQuery(outcome.finalAddress) + "）"_gbk;
        }
        // A shop may move to another address and still answer with its listing.
        const AddressParts asked = splitAddress("http://" + std::string(host) + "/");
        // asked is built as http, so a differing port is excused when the final address is secure.
        if (!listing && (went.host != asked.host || (went.port != asked.port && !went.secure))) {
            return "被转到了其他网站（"_gbk + withoutQuery(outcome.finalAddress) + "）"_gbk;
        }
    }
    if (!listing) {
        return "答复不是宝贝列表页（可能是验证页或登录页）"_gbk;
    }
    return {};
}

PageRetryWaits defaultPageRetryWaits() {
    using namespace std::chrono_literals;
    return {1000ms, 3000ms};
}

bool waitUnlessStopped(std::chrono::milliseconds wait, const std::stop_token& stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // The predicate stays false, so a spurious wake-up does not end the wait early; only the
    // timeout or the stop token does.
    woken.wait_for(lock, stop, wait, [] { return false; });
    return !stop.stop_requested();
}

}  // namespace quill
