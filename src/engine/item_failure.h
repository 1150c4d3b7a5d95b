#pragma once
// Why an item was not copied. Every failed item gets one line per failure, after its other
// lines, so that a seller never meets a failure count without its cause.

#include <string>
#include <string_view>
#include <vector>

#include "web/transfer_outcome.h"

namespace quill {

enum class FailureCause {
    TimedOut,
    CannotConnect,
    ConnectionBroken,
    HttpStatus,  // detail: the status, with the HTTP proxy that may have given it
    AnswerTooLarge,
    AddressUnusable,     // detail: the client's words
    NoAnswer,            // an empty body
    NotGatewayXml,       // an HTML page (a block or login page) or cut-off XML
    GatewayError,        // detail: code, msg and sub_code as the gateway gave them
    ItemNotFound,        // detail: the gateway's msg
    NoUsableCredential,  // every app key is missing or refused for good
    ClockOff,            // the gateway refused the call's timestamp
    CallLimitSpent,      // every key waited out for the run's patience: the run stops
    NoTitle,             // an answer without the item's title
    PictureEmpty,        // the picture answered with no bytes
    PictureIsPage,       // the picture's address answered with a web page
    PictureUnwritable,   // detail: the file
    RowUnwritable,       // detail: the journal that could not take the row
    PriceNotPositive,    // detail: the source price and what the price rule made of it
    // detail: the proxy as shown (no password), then the client's words in brackets
    ProxyUnreachable,
    ProxyRefusedLogin,
    ProxyCannotReachTarget,
};

struct ItemFailure {
    FailureCause cause;
    std::string subject;  // GBK: what failed ("淘宝接口" or the picture's shortened address)
    std::string detail;   // GBK
    // A cause every item of the run meets alike (the proxy, the gateway's host or its secure
    // connection), not this item's own.
    bool shared{};
};

using ItemFailures = std::vector<ItemFailure>;

// The failure of a transfer that did not bring a usable answer (not answered, or an HTTP
// error status), for the named subject.
ItemFailure transferFailure(const TransferOutcome& outcome, std::string subject);

// The failure of the gateway's call, marked shared when its cause is the connection's.
ItemFailure gatewayTransferFailure(const TransferOutcome& outcome, std::string subject);

// What failed and why, in the log's words: the subject, a space, the cause.
std::string failureCauseText(const ItemFailure& failure);

// A picture's address short enough for a log line: host, "…" and the file name.
std::string shortAddress(std::string_view address);

// The line for one failure of the item at position "r/N": starts with "  失败原因：",
// ends with CR LF.
std::string failureReasonLine(const ItemFailure& failure, std::string_view position);

}  // namespace quill
