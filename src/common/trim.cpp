#include "common/trim.h"

#include "common/gbk_text.h"

namespace quill {
namespace {

// Length of the space character at pos (1 or 2), or 0 when none stands there.
std::size_t spaceAt(std::string_view text, std::size_t pos) {
    if (text[pos] == ' ') {
        return 1;
    }
    if (pos + 1 < text.size() && static_cast<unsigned char>(text[pos]) == 0xA1 &&
        static_cast<unsigned char>(text[pos + 1]) == 0xA1) {
        return 2;
    }
    return 0;
}

}  // namespace

std::string trimSpaces(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t len = spaceAt(text, begin);
        if (len == 0) {
            break;
        }
        begin += len;
    }
    // Walk forward by characters, so that a full-width space is never confused with the
    // trail byte of the character before it.
    std::size_t end = begin;
    for (std::size_t pos = begin; pos < text.size();) {
        const std::size_t space = spaceAt(text, pos);
        const std::size_t len = space ? space : gbkCharLength(text, pos);
        pos += len;
        if (!space) {
            end = pos;
        }
    }
    return std::string(text.substr(begin, end - begin));
}

std::string removeSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace quill
