#pragma once
// Percent-encoding of chosen bytes, as addresses carry them: each byte for which the rule
// holds becomes "%" and two upper-case hex digits; the others stay as they are. And the way
// back.

#include <optional>
#include <string>
#include <string_view>

namespace quill {

template <typename Rule>
std::string percentEncoded(std::string_view text, Rule encodes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (encodes(byte)) {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// As a person may type it: hex digits of either case, and a "%" not followed by two of them
// stays as it is.
std::string percentDecodedLeniently(std::string_view text);

// Exactly as percentEncoded writes it: upper-case hex digits, and nothing when a "%" is not
// followed by two of them.
std::optional<std::string> percentDecodedExactly(std::string_view text);

}  // namespace quill
