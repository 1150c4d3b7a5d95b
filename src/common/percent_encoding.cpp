/*
 * Turns "%" and two hex digits back into a byte, in one pass that both public decoders share; the
 * strict flag decides which digits count and what a broken escape does.
 */
#include "common/percent_encoding.h"

namespace quill {
namespace {

int hexValue(char c, bool lowerCaseToo) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (lowerCaseToo && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The decoded text, or nothing at the first "%" without two digits when strict.
std::optional<std::string> decoded(std::string_view text, bool strict) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a final "%4" is no escape. "%4G" is none
        // either: lenient decoding keeps it, strict decoding gives up.
        const int high =
            text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1], !strict) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2], !strict) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            // Together with the loop's own step this passes the whole escape, so "%2541" gives
            // "%41" and is not decoded twice.
            i += 2;
        } else if (text[i] == '%' && strict) {
            return std::nullopt;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string percentDecodedLeniently(std::string_view text) {
    // Only strict decoding returns nullopt, so there is a value here.
    return *decoded(text, false);
}

std::optional<std::string> percentDecodedExactly(std::string_view text) {
    return decoded(text, true);
}

}  // namespace quill
