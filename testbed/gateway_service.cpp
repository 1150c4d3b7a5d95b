/*
 * Answers one gateway call from its raw target and keeps counters of what happened. answer()
 * counts the call, lets the front-end faults end it early with an HTML page, has checkGatewayCall
 * judge it, applies the faults tied to a key or an item, and last builds the XML from the
 * catalogue item with its changes laid over it. The counters share one mutex, which is taken for
 * short steps and not held during a stall, so other calls go on meanwhile.
 */
#include "gateway_service.h"

#include <ctime>
#include <optional>

#include "front_pages.h"
#include "gateway_answer.h"
#include "gateway_check.h"
#include "query_text.h"

namespace quill::sandbox {
namespace {

constexpr std::string_view kXmlType = "text/xml;charset=utf-8";

}  // namespace

GatewayService::GatewayService(const Catalogue& catalogue, std::vector<Credential> credentials,
                               int timeWindowSeconds, FaultSwitches& faults)
    : catalogue_(catalogue),
      credentials_(std::move(credentials)),
      timeWindowSeconds_(timeWindowSeconds),
      faults_(faults) {}

GatewayReply GatewayService::answer(const std::string& target) {
    const QueryPairs params = targetQuery(target);
    const std::string* rawId = findValue(params, "num_iid");
    const std::string id = rawId ? *rawId : std::string{};
    {
        std::lock_guard lock(mutex_);
        ++totalCalls_;
        // One line per id on the control page: ids that would break the line form are left
        // out.
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) {
            ++callsById_[id];
        }
    }

    // The front end's faults come before the gateway looks at the call.
    if (faults_.settings().stallItems.contains(id) || faults_.flakyCall(id)) {
        faults_.stall();
        // The caller gave up long ago: a late call must not count against a key or a limit
        // set after it.
        return {500, "text/html", serverErrorPage()};
    }
    // One copy, taken after the stall, so the tests below that read faults see a single set of
    // switches even if they change during the call.
    const FaultSettings faults = faults_.settings();
    if (faults.error500Items.contains(id)) {
        return {500, "text/html", serverErrorPage()};
    }
    if (faults_.unavailableCall(id)) {
        return {503, "text/html", unavailablePage()};
    }
    if (faults.blockPageItems.contains(id)) {
        return {200, "text/html; charset=utf-8", verificationPage()};
    }

    // The skew moves the gateway's clock, not the call's stamp: with a window of 300 and a skew of
    // 600, a correctly stamped call is 600 seconds off and gets code 31.
    const CheckedCall call = checkGatewayCall(
        params, credentials_, std::time(nullptr) + faults.clockSkewSeconds, timeWindowSeconds_);
    std::optional<GatewayError> error = call.error;
    const CatalogueItem* item = nullptr;
    if (!error) {
        int calls = 0;
        {
            std::lock_guard lock(mutex_);
            // This call's own number is kept in calls, so the limit test needs no second lock.
            // With callLimit 3, calls 1 to 3 of a key pass that test and the fourth gets code 7.
            // Calls that checkGatewayCall refused do not count.
            calls = ++callsByKey_[call.appKey];
        }
        const auto keyError = faults.keyErrors.find(call.appKey);
        if (keyError != faults.keyErrors.end()) {
            error = platformRefusal(keyError->second);
        } else if (!faults.refusedKey.empty() && call.appKey == faults.refusedKey) {
            error = platformRefusal(11);
        } else if (faults.serviceErrorItems.contains(id)) {
            error = GatewayError{15, "Remote service error",
                                 "isv.item-get-service-error:ITEM_SERVICE_ERROR",
                                 "商品服务异常，请稍后重试"};
        } else if (faults.callLimit > 0 && calls > faults.callLimit) {
            error = GatewayError{7, "App Call Limited", "accesscontrol.limited-by-app-access-count",
                                 "This ban will last for 60 more seconds"};
        } else if (changes_.gone(call.numIid) ||
                   (item = catalogue_.findItem(call.numIid)) == nullptr) {
            // Reached for an item marked gone or not in the catalogue. Otherwise the condition has
            // set item, so an empty error after this chain means that item is not null.
            error = GatewayError{41, "Invalid Arguments:num_iid",
                                 "isv.item-not-exist:invalid-numIid", "该宝贝已被删除或不存在"};
        }
    }

    std::string body;
    {
        std::lock_guard lock(mutex_);
        // Calls ended by a front-end fault have returned before this and appear in neither
        // counter.
        if (error) {
            ++errorsByCode_[error->code];
        } else {
            ++itemAnswers_;
        }
    }
    std::optional<CatalogueItem> current;
    if (!error) {
        // The changed copy has to live until the body is built, because item points into it from
        // here on.
        current = changes_.applied(*item);
        item = &*current;
    }
    if (!error && faults.descriptionKb > 0) {
        // A description as long as a seller's picture-heavy page, in text.
        CatalogueItem padded = *item;
        padded.desc += "<P>";
        for (int k = 0; k < faults.descriptionKb; ++k) {
            // 1020 letters and the 4 characters after them make 1024 bytes a round, so
            // descriptionKb 2 adds 2048 bytes plus the two tags.
            padded.desc.append(1020, 'x');
            padded.desc += " x. ";
        }
        padded.desc += "</P>";
        body = itemAnswer(padded, requestedFields(call.fields));
    } else {
        body = error ? errorAnswer(*error) : itemAnswer(*item, requestedFields(call.fields));
    }
    if (faults.truncateItems.contains(id)) {
        body.resize(body.size() / 2);
    }
    // A refusal also goes out with status 200, so a client tells it from an item by the XML.
    return {200, std::string(kXmlType), std::move(body)};
}

std::string GatewayService::describeCounts() const {
    // Held while the whole text is built, so the lines belong to one moment.
    std::lock_guard lock(mutex_);
    std::string text = "calls.total=" + std::to_string(totalCalls_) + "\n";
    for (const auto& [key, count] : callsByKey_) {
        text += "calls." + key + "=" + std::to_string(count) + "\n";
    }
    for (const auto& [id, count] : callsById_) {
        text += "calls.item." + id + "=" + std::to_string(count) + "\n";
    }
    text += "answers.item=" + std::to_string(itemAnswers_) + "\n";
    for (const auto& [code, count] : errorsByCode_) {
        text += "answers.error." + std::to_string(code) + "=" + std::to_string(count) + "\n";
    }
    return text;
}

void GatewayService::resetCounts() {
    std::lock_guard lock(mutex_);
    totalCalls_ = 0;
    callsByKey_.clear();
    callsById_.clear();
    itemAnswers_ = 0;
    errorsByCode_.clear();
}

}  // namespace quill::sandbox
