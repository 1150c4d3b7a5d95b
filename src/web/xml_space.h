#pragma once
// The white space of the XML reader: space, tab, CR and LF. None of them can be the second
// byte of a GBK character or part of a multi-byte UTF-8 one.

#include <string_view>

namespace quill {

constexpr bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// True for the empty text too.
constexpr bool onlyXmlSpace(std::string_view text) {
    for (const char c : text) {
        if (!isXmlSpace(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace quill
