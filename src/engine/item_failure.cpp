/*
 * Turns the end of a transfer into an ItemFailure, and an ItemFailure into GBK log text.
 * transferFailure chooses the cause and the detail worth keeping, and gatewayTransferFailure adds
 * the shared mark that FailingStart counts. Later failureCauseText hands that detail back to
 * transferReason, so its switch and the one in transferFailure must pair the same causes with the
 * same ends. shortAddress makes a subject fit for a log line, and failureReasonLine wraps the
 * finished text.
 */
#include "engine/item_failure.h"

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "web/address_parts.h"

namespace quill {
// An answered transfer becomes HttpStatus whatever its status, so the caller must already have
// decided that the answer is of no use.
ItemFailure transferFailure(const TransferOutcome& outcome, std::string subject) {
    switch (outcome.end) {
        case TransferEnd::Answered:
            return {FailureCause::HttpStatus, std::move(subject), transferReasonDetail(outcome)};
        case TransferEnd::TimedOut:
            return {FailureCause::TimedOut, std::move(subject), {}};
        case TransferEnd::CannotConnect:
            return {FailureCause::CannotConnect, std::move(subject), outcome.detail};
        case TransferEnd::Broken:
            return {FailureCause::ConnectionBroken, std::move(subject), outcome.detail};
        case TransferEnd::TooLarge:
            return {FailureCause::AnswerTooLarge, std::move(subject), {}};
        case TransferEnd::ProxyUnreachable:
            return {FailureCause::ProxyUnreachable, std::move(subject),
                    transferReasonDetail(outcome)};
        case TransferEnd::ProxyRefusedLogin:
            return {FailureCause::ProxyRefusedLogin, std::move(subject),
                    transferReasonDetail(outcome)};
        case TransferEnd::ProxyCannotReachTarget:
            return {FailureCause::ProxyCannotReachTarget, std::move(subject),
                    transferReasonDetail(outcome)};
        // Both ends leave the switch for the return below, so a stopped transfer also reads as an
        // unusable address. fetchItem therefore checks the gate for a stop before it looks at the
        // failure.
        case TransferEnd::Stopped:
        case TransferEnd::Unusable:
            break;
    }
    return {FailureCause::AddressUnusable, std::move(subject), outcome.detail};
}

ItemFailure gatewayTransferFailure(const TransferOutcome& outcome, std::string subject) {
    ItemFailure failure = transferFailure(outcome, std::move(subject));
    const bool proxied = !outcome.proxy.empty();
    // A timeout by itself counts as shared when the call went through a proxy, not when it went
    // direct. For an answered call the detail decides: status 503 with the detail "503" is the
    // item's own failure, while a detail that says more than the number points to the proxy.
    failure.shared = outcome.viaProxyFailure() || outcome.end == TransferEnd::CannotConnect ||
                     outcome.secureChannelFailed ||
                     (proxied && outcome.end == TransferEnd::TimedOut) ||
                     // the HTTP proxy's own error status, for a gateway it cannot reach
                     (outcome.answered() && failure.detail != std::to_string(outcome.httpStatus));
    return failure;
}

std::string shortAddress(std::string_view address) {
    // The password goes first, so that neither the whole address nor the shortened one carries it
    // into the log.
    const std::string plain = withoutPassword(address);
    // In bytes, not characters: 80 are returned whole, 81 are shortened.
    constexpr std::size_t kLongest = 80;
    if (plain.size() <= kLongest) {
        return plain;
    }
    const AddressParts parts = splitAddress(plain);
    const std::size_t slash = plain.rfind('/');
    std::string tail = slash == std::string::npos ? std::string() : plain.substr(slash);
    if (tail.size() > kLongest / 2) {
        // Keeps about the last 40 bytes. The cut moves back to a character boundary, because half
        // of a two-byte GBK character would garble the text after it: a tail of 100 bytes is cut
        // at 60, or at 59 when 60 falls inside a character.
        tail = "/…"_gbk + tail.substr(gbkBoundaryAtOrBefore(tail, tail.size() - kLongest / 2));
    }
    return parts.host + "/…"_gbk + tail;
}

// The causes that come from a transfer are mapped back to their TransferEnd, which leaves their
// wording to transferReason. The others are worded here, to be read after the subject.
std::string failureCauseText(const ItemFailure& failure) {
    std::string cause;
    switch (failure.cause) {
        case FailureCause::TimedOut:
            cause = transferReason(TransferEnd::TimedOut, failure.detail);
            break;
        case FailureCause::CannotConnect:
            cause = transferReason(TransferEnd::CannotConnect, failure.detail);
            break;
        case FailureCause::ConnectionBroken:
            cause = transferReason(TransferEnd::Broken, failure.detail);
            break;
        case FailureCause::HttpStatus:
            cause = transferReason(TransferEnd::Answered, failure.detail);
            break;
        case FailureCause::AnswerTooLarge:
            cause = transferReason(TransferEnd::TooLarge, failure.detail);
            break;
        case FailureCause::AddressUnusable:
            cause = transferReason(TransferEnd::Unusable, failure.detail);
            break;
        case FailureCause::NoAnswer:
            cause = "答复为空"_gbk;
            break;
        case FailureCause::NotGatewayXml:
            cause = "答复不是淘宝接口的XML（可能是拦截页或登录页，或答复不完整）"_gbk;
            break;
        case FailureCause::GatewayError:
            cause = "答复错误："_gbk + failure.detail;
            break;
        case FailureCause::ItemNotFound:
            cause = "宝贝不存在或已删除："_gbk + failure.detail;
            break;
        case FailureCause::NoUsableCredential:
            cause = "没有可用的App参数（appkey和appsecret）"_gbk;
            break;
        // The detail that fetchItem stores with this cause, and with CallLimitSpent, is not
        // printed.
        case FailureCause::ClockOff:
            cause = "拒绝了调用的时间戳：电脑的时间不准，请校准系统时间后再采集"_gbk;
            break;
        case FailureCause::CallLimitSpent:
            cause = "调用次数已用完"_gbk;
            break;
        case FailureCause::NoTitle:
            cause = "答复中没有宝贝标题"_gbk;
            break;
        case FailureCause::PictureEmpty:
            cause = "图片为空（0字节）"_gbk;
            break;
        case FailureCause::PictureIsPage:
            cause = "图片地址答复的是网页，不是图片"_gbk;
            break;
        case FailureCause::PictureUnwritable:
            cause = "图片文件无法写入："_gbk + failure.detail;
            break;
        case FailureCause::RowUnwritable:
            cause = "无法写入："_gbk + failure.detail;
            break;
        case FailureCause::PriceNotPositive:
            cause = "价格规则得出的价格不大于0："_gbk + failure.detail;
            break;
        case FailureCause::ProxyUnreachable:
            cause = transferReason(TransferEnd::ProxyUnreachable, failure.detail);
            break;
        case FailureCause::ProxyRefusedLogin:
            cause = transferReason(TransferEnd::ProxyRefusedLogin, failure.detail);
            break;
        case FailureCause::ProxyCannotReachTarget:
            cause = transferReason(TransferEnd::ProxyCannotReachTarget, failure.detail);
            break;
    }
    return failure.subject + " " + cause;
}

// Position "3/20" with an empty gateway answer gives "  失败原因：第：3/20 个宝贝 淘宝接口 答复为空" and CR LF.
std::string failureReasonLine(const ItemFailure& failure, std::string_view position) {
    return "  失败原因：第："_gbk + std::string(position) + " 个宝贝 "_gbk +
           failureCauseText(failure) + "\r\n";
}

}  // namespace quill
