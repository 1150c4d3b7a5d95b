/*
 * Searches and edits GBK text so that a match counts only where a character starts. gbkFind lets a
 * plain byte search propose positions and checks them with a second cursor that steps by
 * gbkCharLength. gbkFindLast and replaceAll are loops around gbkFind, and both pass their own
 * resume position back in, so that position has to be a character boundary too.
 */
#include "common/gbk_search.h"

#include "common/gbk_text.h"

namespace quill {
namespace {

constexpr unsigned char lowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Bytes that can never be the trail byte of a two-byte character: a match starting with one
// always starts a character.
constexpr bool neverTrail(unsigned char c) {
    return c < 0x40 || c == 0x7F || c == 0xFF;
}

// The needle must have at least one byte, because needle[0] is read at once; gbkFind answers an
// empty one itself. The size check keeps the subtraction below it from wrapping.
std::size_t rawFindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (text.size() < n) {
        return npos;
    }
    const unsigned char first = lowerAscii(static_cast<unsigned char>(needle[0]));
    const std::size_t last = text.size() - n;
    for (std::size_t i = from; i <= last; ++i) {
        if (lowerAscii(static_cast<unsigned char>(text[i])) != first) {
            continue;
        }
        std::size_t k = 1;
        while (k < n && lowerAscii(static_cast<unsigned char>(text[i + k])) ==
                            lowerAscii(static_cast<unsigned char>(needle[k]))) {
            ++k;
        }
        if (k == n) {
            return i;
        }
    }
    return npos;
}

}  // namespace

std::size_t gbkFind(std::string_view text, std::string_view needle, std::size_t from, Case mode) {
    if (from > text.size()) {
        return npos;
    }
    if (needle.empty()) {
        return from;
    }
    const bool alwaysBoundary = neverTrail(static_cast<unsigned char>(needle[0]));
    std::size_t boundary = from;
    std::size_t pos = from;
    for (;;) {
        const std::size_t candidate =
            mode == Case::Sensitive ? text.find(needle, pos) : rawFindNoCase(text, needle, pos);
        if (candidate == npos || alwaysBoundary) {
            return candidate;
        }
        // The cursor only moves forward, so one search walks the text once at most. With the bytes
        // 81 7C 7C and the needle "|", candidate 1 is rejected as the cursor goes from 0 to 2, and
        // candidate 2 is then accepted.
        while (boundary < candidate) {
            boundary += gbkCharLength(text, boundary);
        }
        if (boundary == candidate) {
            return candidate;
        }
        pos = candidate + 1;
    }
}

std::size_t gbkFindLast(std::string_view text, std::string_view needle) {
    if (needle.empty()) {
        return text.size();
    }
    std::size_t last = npos;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t found = gbkFind(text, needle, pos);
        if (found == npos) {
            break;
        }
        last = found;
        // One character on, not one needle, so that overlapping matches count: "aa" in "aaa" gives
        // 1.
        pos = found + gbkCharLength(text, found);
    }
    return last;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to,
                       Case mode) {
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    std::size_t pos = 0;
    std::size_t found = gbkFind(text, from, 0, mode);
    if (found == npos) {
        return std::string(text);
    }
    out.reserve(text.size());
    while (found != npos) {
        out.append(text.substr(pos, found - pos));
        out.append(to);
        // Resumes behind the match in the source, so text put in by `to` is not searched again.
        pos = found + from.size();
        found = gbkFind(text, from, pos, mode);
    }
    out.append(text.substr(pos));
    return out;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t len = gbkCharLength(out, i);
        // A trail byte can look like a letter: 81 41 stays as it is, while a lone 41 becomes 61.
        if (len == 1) {
            out[i] = static_cast<char>(lowerAscii(static_cast<unsigned char>(out[i])));
        }
        i += len;
    }
    return out;
}

}  // namespace quill
