/*
 * Picks web addresses and item ids out of text. pastedAddress takes the first address out of
 * surrounding words, while bareAddressItemId accepts a line only if the whole of it is one
 * address. Both look for the scheme in a lowercased copy but cut from the original, so the result
 * keeps its case.
 */
#include "intake/pasted_address.h"

#include <array>

#include "common/gbk_search.h"
#include "intake/row_text.h"

namespace quill {
namespace {

bool endsAddress(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The upper range takes in GBK lead bytes, so Chinese text right after an address ends it.
    return byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>';
}

}  // namespace

std::string pastedAddress(std::string_view text) {
    const std::string lower = asciiLower(text);
    if (lower.starts_with("http://") || lower.starts_with("https://")) {
        return std::string(text);
    }
    std::size_t start = std::string::npos;
    for (const std::string_view scheme : std::array<std::string_view, 2>{"http://", "https://"}) {
        // npos is the largest value, so min keeps the earliest scheme found.
        start = std::min(start, lower.find(scheme));
    }
    if (start == std::string::npos) {
        return std::string(text);
    }
    std::size_t end = start;
    while (end < text.size() && !endsAddress(text[end])) {
        ++end;
    }
    return std::string(text.substr(start, end - start));
}

std::string bareAddressItemId(std::string_view line) {
    const std::string lower = asciiLower(line);
    if (!lower.starts_with("http://") && !lower.starts_with("https://")) {
        return {};
    }
    for (char c : line) {
        if (c == '|' || endsAddress(c)) {
            return {};
        }
    }
    const std::size_t query = line.find('?');
    if (query == std::string_view::npos) {
        return {};
    }
    std::string_view rest = line.substr(query + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        // The first parameter named exactly id decides, even when its value is not an item id:
        // "?scid=5&id=12#top" tests 12, not 5.
        if (pair.starts_with("id=")) {
            const std::string id(pair.substr(3));
            return isItemId(id) ? id : std::string();
        }
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return {};
}

}  // namespace quill
