/*
 * Splits a request target into a decoded path and decoded query pairs, and looks values up by
 * name. Cutting happens on the raw text and decoding after it, so an encoded "&", "=" or "?" stays
 * inside its name or value. Pairs keep their order and their duplicates.
 */
#include "query_text.h"

namespace quill::sandbox {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end stays. Output is not decoded
        // again: "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string targetPath(std::string_view target) {
    // Without "?" find gives npos, and substr then takes the whole target.
    return percentDecode(target.substr(0, target.find('?')));
}

QueryPairs targetQuery(std::string_view target) {
    QueryPairs pairs;
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        return pairs;
    }
    std::string_view rest = target.substr(mark + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view piece = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        if (piece.empty()) {
            continue;
        }
        // Only the first "=" separates: "a=b=c" gives "a" and "b=c".
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            pairs.emplace_back(percentDecode(piece), std::string{});
        } else {
            pairs.emplace_back(percentDecode(piece.substr(0, eq)),
                               percentDecode(piece.substr(eq + 1)));
        }
    }
    return pairs;
}

// The pointer leads into pairs and is good only while pairs lives unchanged.
const std::string* findValue(const QueryPairs& pairs, std::string_view name) {
    for (const auto& [key, value] : pairs) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace quill::sandbox
