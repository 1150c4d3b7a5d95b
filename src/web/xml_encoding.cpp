/*
 * Decides whether a document's bytes are read as UTF-8 or as GBK. The word "encoding" is located
 * first, the value after it is cleaned and lower-cased, and that value is then weighed against the
 * caller's assumption. The search works on raw bytes before the encoding is known, so it steps
 * over the text as GBK characters.
 */
#include "web/xml_encoding.h"

#include <algorithm>
#include <cstring>

#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/trim.h"

namespace quill {
namespace {

constexpr std::string_view kEncoding = "encoding";

// lowerNeedle must be lower case, since only the text is folded. at must not exceed text.size(),
// or the subtraction below would wrap around.
bool matchesNoCase(std::string_view text, std::size_t at, std::string_view lowerNeedle) {
    if (text.size() - at < lowerNeedle.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerNeedle.size(); ++i) {
        char c = text[at + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
        if (c != lowerNeedle[i]) {
            return false;
        }
    }
    return true;
}

// First "encoding" in any case that starts a GBK character. Candidates come from memchr, so a
// document without a declaration is passed over at memory speed rather than byte by byte.
std::size_t findEncodingWord(std::string_view text) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t boundary = 0;
    std::size_t pos = 0;
    std::size_t nextLower = npos;
    std::size_t nextUpper = npos;
    while (pos < size) {
        // Each cached position is searched again only once pos has passed it. size stands for "no
        // more of this letter" and is never below pos, so a finished search is not repeated.
        if (nextLower == npos || nextLower < pos) {
            const void* p = std::memchr(data + pos, 'e', size - pos);
            nextLower = p ? static_cast<const char*>(p) - data : size;
        }
        if (nextUpper == npos || nextUpper < pos) {
            const void* p = std::memchr(data + pos, 'E', size - pos);
            nextUpper = p ? static_cast<const char*>(p) - data : size;
        }
        const std::size_t candidate = std::min(nextLower, nextUpper);
        if (candidate >= size) {
            return npos;
        }
        if (matchesNoCase(text, candidate, kEncoding)) {
            // boundary walks whole characters and never goes back, so all checks together cost one
            // pass. If the match is at 1 but a two-byte character starts at 0, boundary jumps from
            // 0 to 2 and the match is rejected.
            while (boundary < candidate) {
                boundary += gbkCharLength(text, boundary);
            }
            if (boundary == candidate) {
                return candidate;
            }
        }
        pos = candidate + 1;
    }
    return npos;
}

}  // namespace

std::string declaredEncoding(std::string_view bytes) {
    const std::size_t word = findEncodingWord(bytes);
    if (word == npos) {
        return {};
    }
    const std::size_t from = word + kEncoding.size();
    // "?" can never be the second byte of a GBK character, so a plain search is exact.
    const std::size_t end = bytes.find("?>", from);
    if (end == npos) {
        return {};
    }
    std::string value;
    // For encoding="GB2312"?> the piece is ="GB2312", which becomes GB2312 here and gb2312 on
    // return.
    for (const char c : bytes.substr(from, end - from)) {
        if (c != '=' && c != '"') {
            value.push_back(c);
        }
    }
    return asciiLower(trimSpaces(value));
}

bool readsAsUtf8(std::string_view bytes, bool assumeUtf8) {
    const std::string encoding = declaredEncoding(bytes);
    // A declared gb2312 overrides assumeUtf8, and a declared utf-8 needs no assumption; with any
    // other value, or none, assumeUtf8 alone decides.
    if (encoding == "gb2312") {
        return false;
    }
    return encoding == "utf-8" || assumeUtf8;
}

}  // namespace quill
