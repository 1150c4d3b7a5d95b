/*
 * Asks the gateway for one item and works through the credentials until an answer settles the
 * matter. call makes one request with its transfer retries and leaves the answer in ctx.xml;
 * classifyGatewayError sorts an error answer; fetchItem then gives up, repeats with the same key
 * or moves to another. Each call replaces the document, so code, msg and sub_code have to be read
 * before the next one. The run's notices carry what one item's fetch learns over to the others:
 * that no key is left, and when a call was last answered.
 */
#include "engine/item_fetch.h"

#include <algorithm>
#include <iterator>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "gateway/item_get.h"
#include "web/http_fetch.h"

namespace quill {
namespace {

std::string gatewayName() {
    return "淘宝接口"_gbk;
}

// One call, tried again while its fault may clear; the answer is left in ctx.xml. Nothing
// when the answer is the gateway's XML, whatever it says.
std::optional<ItemFailure> call(const ItemContext& ctx, const AppCredential& credential,
                                const std::string& itemId) {
    const std::string address = itemGetAddress(itemId, credential.appKey, credential.appSecret,
                                               ctx.endpoints.gatewayAddress);
    std::string body;
    const TransferOutcome outcome = withRetries(ctx.gate, ctx.retryWaits, [&] {
        // Starts as Stopped, so that a try the gate turns away reports a stop. The body is cleared
        // for the same case: otherwise the bytes of an earlier try would remain.
        TransferOutcome ended{TransferEnd::Stopped, 0, {}, {}};
        body.clear();
        if (ctx.gate.checkpoint()) {
            HttpFetchOptions options;
            options.stop = ctx.gate.stopToken();
            options.outcome = &ended;
            options.connections = ctx.connections;
            body = httpFetch(address, options);
        }
        return ended;
    });
    // The text ends at the first zero byte. An answer that begins with one becomes empty and is
    // reported as NoAnswer.
    if (const std::size_t zero = body.find('\0'); zero != std::string::npos) {
        body.resize(zero);
    }
    // Loaded before the checks, so that after a failed call too the document belongs to this call
    // and not to an earlier item.
    ctx.xml.load(body);
    if (!outcome.answered() || outcome.httpStatus >= 400) {
        return gatewayTransferFailure(outcome, gatewayName());
    }
    if (body.empty()) {
        return ItemFailure{FailureCause::NoAnswer, gatewayName(), {}};
    }
    const std::string root = ctx.xml.rootName();
    // An error_response passes as well: fetchItem needs its codes to choose the next step.
    if (root != "item_get_response" && root != "error_response") {
        return ItemFailure{FailureCause::NotGatewayXml, gatewayName(), {}};
    }
    return std::nullopt;
}

std::string errorText(const ItemContext& ctx) {
    std::string text = "code="_gbk + ctx.xml.textAt("@1/code") + " msg=" + ctx.xml.textAt("@1/msg");
    if (const std::string sub = ctx.xml.textAt("@1/sub_code"); !sub.empty()) {
        text += " sub_code=" + sub;
    }
    return text;
}

ItemFailure noUsableCredential(const ItemContext& ctx) {
    // exchange tests and sets in one step, so when several workers run out of keys together, one
    // of them writes the line.
    if (ctx.notices != nullptr && !ctx.notices->noUsableCredential.exchange(true)) {
        ctx.logTimed(
            "  没有可用的App参数了：其余的宝贝都将失败，请检查app2.xml中的appkey和appsecret\r\n"_gbk);
    }
    return ItemFailure{FailureCause::NoUsableCredential, gatewayName(), {}};
}

}  // namespace

// The order decides when code and sub-code disagree: code "7" with a sub-code containing
// "item-not-exist" is ItemGone, not CallLimit, since another key would not bring the item back.
GatewayRefusal classifyGatewayError(const std::string& code, const std::string& subCode) {
    if (isItemError(code, subCode)) {
        return GatewayRefusal::ItemGone;
    }
    if (code == "31") {
        return GatewayRefusal::ClockOff;
    }
    if (isKeyError(code)) {
        return GatewayRefusal::KeyRefused;
    }
    // User, session, partner and app call limits and the app's call frequency.
    static constexpr std::string_view kLimitCodes[] = {"4", "5", "6", "7", "8"};
    if (std::find(std::begin(kLimitCodes), std::end(kLimitCodes), code) != std::end(kLimitCodes) ||
        subCode.starts_with("accesscontrol.")) {
        return GatewayRefusal::CallLimit;
    }
    return GatewayRefusal::Other;
}

bool isItemError(const std::string& code, const std::string& subCode) {
    return code == "40" || code == "41" || gbkContains(subCode, "item-not-exist") ||
           gbkContains(subCode, "item-is-delete") || gbkContains(subCode, "ITEM_NOT_FOUND");
}

bool isKeyError(const std::string& code) {
    static constexpr std::string_view kCodes[] = {"11", "12", "13", "24", "25", "28", "29"};
    for (std::string_view known : kCodes) {
        if (code == known) {
            return true;
        }
    }
    return false;
}

// Keys are numbered from 1, and a k of 0 means that none is usable. Nothing is returned both for a
// good answer and for a stopped run, so the caller must ask the gate before it relies on ctx.xml.
std::optional<ItemFailure> fetchItem(const ItemContext& ctx, CredentialPool& pool,
                                     const std::string& itemId,
                                     std::chrono::milliseconds busyWait) {
    const int size = pool.size();
    int k = pool.currentIndex();
    if (k < 1 || k > size) {
        k = 1;
    }
    if (size > 0 && !pool.usable(k)) {
        k = pool.nextUsable(k);
    }
    if (size == 0 || k == 0) {
        // No call was made, so the document is emptied rather than left with an earlier item's
        // answer.
        ctx.xml.load("");
        return noUsableCredential(ctx);
    }
    std::optional<ItemFailure> problem = call(ctx, pool.entry(k), itemId);
    // Counts over the whole fetch and is not reset when the key changes. With two waits, the first
    // and second service errors are each followed by a wait and a new call, and the third fails
    // the item.
    std::size_t serviceRetries = 0;
    for (;;) {
        // Comes before the look at problem, because call reports a stopped transfer as a failure,
        // which would be blamed on the item.
        if (ctx.gate.stopped()) {
            return std::nullopt;
        }
        if (problem) {
            return problem;
        }
        const std::string message = ctx.xml.textAt("@1/msg");
        const std::string code = ctx.xml.textAt("@1/code");
        // An answer with neither msg nor code under its first element is the item itself.
        if (message.empty() && code.empty()) {
            break;
        }
        const GatewayRefusal refusal = classifyGatewayError(code, ctx.xml.textAt("@1/sub_code"));
        // An error answer also restarts the patience, as it shows that calls still get through; a
        // call limit does not.
        if (refusal != GatewayRefusal::CallLimit && ctx.notices != nullptr) {
            ctx.notices->answered();
        }
        switch (refusal) {
            case GatewayRefusal::ItemGone:
                ctx.logTimed("  线程："_gbk + std::to_string(ctx.worker) + "  第："_gbk +
                             ctx.position() + " 个宝贝 淘宝接口答复："_gbk + message +
                             " 宝贝不存在或参数无效，已跳过\r\n"_gbk);
                return ItemFailure{FailureCause::ItemNotFound, gatewayName(), errorText(ctx)};
            case GatewayRefusal::ClockOff:
                return ItemFailure{FailureCause::ClockOff, gatewayName(), errorText(ctx)};
            case GatewayRefusal::KeyRefused:
                // Its position, never its value: the key is half of a secret pair.
                if (pool.markUnusable(k)) {
                    ctx.logTimed("  第"_gbk + std::to_string(k) + "组App参数无法使用（"_gbk +
                                 errorText(ctx) + "），本次运行不再使用\r\n"_gbk);
                }
                // Looked up after the key is marked, so that the search passes it over.
                k = pool.nextUsable(k);
                if (k == 0) {
                    return noUsableCredential(ctx);
                }
                problem = call(ctx, pool.entry(k), itemId);
                continue;
            case GatewayRefusal::Other:
                // A service error may clear a moment later; it is the item's after its retries.
                if (serviceRetries == ctx.retryWaits.size()) {
                    return ItemFailure{FailureCause::GatewayError, gatewayName(), errorText(ctx)};
                }
                if (!ctx.gate.sleepFor(ctx.retryWaits[serviceRetries++])) {
                    return std::nullopt;
                }
                problem = call(ctx, pool.entry(k), itemId);
                continue;
            // With the default patience of 10 minutes, 600000 ms since the last answered call
            // still goes on and 600001 ends the item. Without notices there is no such end.
            case GatewayRefusal::CallLimit:
                // Every key waited out for so long: the day's calls are probably spent.
                if (ctx.notices != nullptr && RunNotices::nowMs() - ctx.notices->lastAnsweredMs >
                                                  ctx.notices->callLimitPatience.count()) {
                    return ItemFailure{FailureCause::CallLimitSpent, gatewayName(), errorText(ctx)};
                }
                // Leaves the switch, not the loop. The other cases return or continue, so the code
                // below serves the call limit alone.
                break;
        }
        // The limited key is not marked, so a later round can come back to it.
        k = pool.nextUsable(k);
        if (k == 0) {
            return noUsableCredential(ctx);
        }
        problem = call(ctx, pool.entry(k), itemId);
        ctx.logTimed("  通过当前App参数调用'淘宝官方接口'失败！正在尝试下一组App\r\n"_gbk);
        if (k == pool.lastUsable()) {
            ctx.logTimed(
                " ####################淘宝接口忙,请点'暂停'按钮5分钟后再点'继续'按钮接着处理\r\n"_gbk);
            if (!ctx.gate.sleepFor(busyWait)) {
                return std::nullopt;
            }
        }
    }
    if (ctx.notices != nullptr) {
        ctx.notices->answered();
    }
    // The next fetch from this pool starts with the key that has just worked.
    pool.setCurrentIndex(k);
    return std::nullopt;
}

}  // namespace quill
