#include "gateway/top_request.h"

#include <cstdio>

#include "common/md5_text.h"
#include "common/percent_encoding.h"

namespace quill {

std::string gatewayTimestamp(const LocalTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

std::vector<TopParameter> signedEntries(const TopRequest& request, const LocalTime& time) {
    std::vector<TopParameter> entries = request.parameters;
    entries.emplace_back("app_key", request.appKey);
    entries.emplace_back("format", request.format.empty() ? "xml" : request.format);
    entries.emplace_back("sign_method", request.signMethod.empty() ? "md5" : request.signMethod);
    entries.emplace_back("v", "2.0");
    entries.emplace_back("method", request.method);
    entries.emplace_back("session", request.session);
    entries.emplace_back("timestamp", gatewayTimestamp(time));

    // Exchange sort on unsigned bytes; std::string compares chars as unsigned via
    // char_traits, so a prefix sorts first as required.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[i].first > entries[j].first) {
                std::swap(entries[i], entries[j]);
            }
        }
    }
    std::erase_if(entries,
                  [](const TopParameter& p) { return p.first.empty() || p.second.empty(); });
    return entries;
}

std::string stringToSign(const std::vector<TopParameter>& entries, std::string_view appSecret) {
    std::string text(appSecret);
    for (const auto& [name, value] : entries) {
        text += name;
        text += value;
    }
    text += appSecret;
    return text;
}

std::string signedAddress(const TopRequest& request, std::string_view gatewayAddress) {
    if (request.appKey.empty() || request.appSecret.empty()) {
        return {};
    }
    const std::vector<TopParameter> entries = signedEntries(request, localNow());
    std::string address(gatewayAddress);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            address += '&';
        }
        address += entries[i].first;
        address += '=';
        // Only the bytes that would end or change a parameter are escaped here (the transport
        // escapes spaces and bytes beyond ASCII): an item id read from a hostile page must not
        // add parameters to the call.
        address += percentEncoded(entries[i].second, [](unsigned char byte) {
            return byte == '&' || byte == '=' || byte == '+' || byte == '%' || byte == '#';
        });
    }
    address += "&sign=";
    address += md5TextUpper(stringToSign(entries, request.appSecret));
    return address;
}

}  // namespace quill
