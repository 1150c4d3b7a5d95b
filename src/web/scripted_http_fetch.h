#pragma once
// ScriptedHttpFetch: the second HTTP routine, used at start-up to read the credential list.
// It runs on the calling thread with one time-out per phase instead of one for the call; the
// proxy and the default time-outs come from the transfer settings (web/transfer_settings.h).

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "web/transfer_outcome.h"

namespace quill {

struct ScriptedHttpFetchOptions {
    // In and out: the verb, sent as written; empty becomes "GET".
    std::string httpMethod;
    // Sent whatever the verb, when it is not empty.
    std::string body;
    // The Cookie line, when not empty.
    std::string cookies;
    // In and out when it holds a value: the name=value pairs the answer sets are appended,
    // "; " between them.
    std::optional<std::string> receivedCookies;
    // In and out: the value of the "Referrer" line; empty becomes the address.
    std::string referrer;
    // A stop request ends the call at once with empty bytes.
    std::stop_token stop;
    // The whole call, connect to last byte, within webLimits().scriptedWholeTimeout.
    bool wholeLimit = false;
};

struct ScriptedHttpResult {
    // The answer's body whatever the HTTP status; empty when the exchange did not complete.
    std::string body;
    // No HTTP client is available; message then holds the text to show the user (warning
    // icon, default caption).
    bool noHttpClient = false;
    std::string message;
    // How the transfer ended: whether an answer came, its status, the proxy in between.
    TransferOutcome outcome{};
};

ScriptedHttpResult scriptedHttpFetch(std::string_view address, ScriptedHttpFetchOptions& options);
ScriptedHttpResult scriptedHttpFetch(std::string_view address);

}  // namespace quill
