#pragma once
// The gateway's own check of a call: method, app key, time stamp, signature, version,
// format and the item call's parameters. It signs with its own short code, so that a signing
// fault in the client cannot hide behind shared code.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "credentials.h"
#include "gateway_answer.h"
#include "query_text.h"

namespace quill::sandbox {

// Upper-case MD5 of secret + every name and value (sorted by name, "sign" and pairs with an
// empty name or value left out) + secret.
std::string signatureOf(const QueryPairs& params, std::string_view secret);

// "YYYY-MM-DD HH:MM:SS" read as local time; nothing when the text has another form.
std::optional<std::time_t> parseTimestamp(std::string_view text);

struct CheckedCall {
    std::optional<GatewayError> error;  // set when the call is refused
    std::string appKey;
    std::string numIid;
    std::string fields;
};

// Checks one taobao.item.get call as received (values percent-decoded). now is the local
// clock; the time stamp may differ from it by windowSeconds either way.
CheckedCall checkGatewayCall(const QueryPairs& params, const std::vector<Credential>& credentials,
                             std::time_t now, int windowSeconds);

}  // namespace quill::sandbox
