#pragma once
// One call of the open-platform gateway, and the signed address that carries it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/clock.h"

namespace quill {

using TopParameter = std::pair<std::string, std::string>;  // name, value

struct TopRequest {
    std::string appKey;
    std::string appSecret;  // mixed into the signature only; never sent
    std::string session;    // always empty here, so never sent
    std::string format = "xml";
    std::string signMethod = "md5";
    std::string method;
    std::vector<TopParameter> parameters;  // the method's own, in the order added
};

// The time stamp as the gateway expects it: "2013-05-06 07:08:09".
std::string gatewayTimestamp(const LocalTime& time);

// Every parameter that is sent, in the order sent: the request's own plus the system ones,
// sorted byte-wise by name, entries with an empty name or value removed.
std::vector<TopParameter> signedEntries(const TopRequest& request, const LocalTime& time);

// The secret, each entry's name and value, the secret again: the text whose MD5 is the
// signature.
std::string stringToSign(const std::vector<TopParameter>& entries, std::string_view appSecret);

// The complete address: gatewayAddress, the unescaped query and "&sign=" with the upper-case
// MD5. Empty when the key or the secret is empty. Reads the clock once.
std::string signedAddress(const TopRequest& request, std::string_view gatewayAddress);

}  // namespace quill
