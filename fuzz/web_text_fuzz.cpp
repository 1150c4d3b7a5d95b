// The text handling of the HTTP routines on arbitrary bytes: the address split, the address
// written for the client, the header text and the cookies taken from a header block.
//
// Input: the address, then after the first line feed the header block.
//
// An address written for the client holds only bytes the client sends as they are, and the
// server decoding it receives what it would receive from the address as given; split again,
// it gives the same scheme, host and port. The cookies are those of a plain reading of the
// header block.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_text.h"
#include "fuzz_check.h"
#include "web/address_parts.h"
#include "web/received_cookies.h"
#include "web/request_headers.h"

namespace {

using fuzz::check;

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

// What a server makes of a path: each "%" with two hex digits is the byte they name.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text's GBK characters, in order.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size(); i += quill::gbkCharLength(text, i)) {
        chars.push_back(text.substr(i, quill::gbkCharLength(text, i)));
    }
    return chars;
}

// The first ASCII needle that starts a character, at or after from (itself a character start);
// npos when there is none.
std::size_t findWhole(std::string_view text, std::string_view needle, std::size_t from = 0) {
    for (std::size_t i = 0; i < text.size(); i += quill::gbkCharLength(text, i)) {
        if (i >= from && text.substr(i).starts_with(needle)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The text less its space characters (ASCII and full-width) at either end.
std::string withoutEndSpaces(std::string_view text) {
    std::vector<std::string_view> chars = characters(text);
    auto isSpace = [](std::string_view c) { return c == " " || c == "\xA1\xA1"; };
    while (!chars.empty() && isSpace(chars.back())) {
        chars.pop_back();
    }
    std::string out;
    bool leading = true;
    for (const std::string_view c : chars) {
        leading = leading && isSpace(c);
        if (!leading) {
            out += c;
        }
    }
    return out;
}

// The cookies of a header block, by the rules read plainly: the block's lines end in CR LF; a
// line counts when it holds "Set-Cookie" and an "=" with text before the first ";" after it;
// its cookie is what stands between "Set-Cookie:" and the first ";" after that, without the
// spaces at either end, after "; " when the text so far is not empty. A block without
// "Set-Cookie:" gives none.
std::string referenceCookies(std::string cookies, std::string_view block) {
    constexpr std::string_view kMark = "Set-Cookie:";
    constexpr auto npos = std::string_view::npos;
    if (findWhole(block, kMark) == npos) {
        return cookies;
    }
    for (std::size_t start = 0; start < block.size();) {
        std::size_t end = block.find("\r\n", start);
        if (end == npos) {
            end = block.size();
        }
        const std::string_view line = block.substr(start, end - start);
        start = end + 2;
        const std::size_t eq = findWhole(line, "=");
        const std::size_t semi = eq == npos ? npos : findWhole(line, ";", eq + 1);
        if (findWhole(line, "Set-Cookie") == npos || semi == npos || semi == eq + 1) {
            continue;
        }
        std::string_view cookie;
        if (const std::size_t mark = findWhole(line, kMark); mark != npos) {
            const std::size_t from = mark + kMark.size();
            if (const std::size_t to = findWhole(line, ";", from); to != npos) {
                cookie = line.substr(from, to - from);
            }
        }
        if (!cookies.empty()) {
            cookies += "; ";
        }
        cookies += withoutEndSpaces(cookie);
    }
    return cookies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view address = input.substr(0, cut);
    const std::string_view block = cut == std::string_view::npos ? "" : input.substr(cut + 1);

    const quill::AddressParts parts = quill::splitAddress(address);
    check(!parts.path.empty() && parts.path[0] == '/');
    const std::string encoded = quill::encodeForClient(parts.path);
    for (const char c : encoded) {
        const auto byte = static_cast<unsigned char>(c);
        check(byte > 0x20 && byte < 0x7F);  // the client would refuse or rewrite it
    }
    check(percentDecoded(encoded) == percentDecoded(parts.path));

    const std::string written = quill::clientAddress(parts);
    const quill::AddressParts again = quill::splitAddress(written);
    check(again.secure == parts.secure && again.host == parts.host && again.port == parts.port);
    check(again.path.find('#') == std::string::npos);
    check(percentDecoded(again.path) == percentDecoded(parts.path));

    for (const std::string& line :
         quill::headerLines(quill::fetchHeaderText(block, address, true))) {
        check(!line.empty() && line.find("\r\n") == std::string::npos);
    }
    for (const std::string_view before : {"", "a=b"}) {
        std::string cookies(before);
        quill::appendReceivedCookies(cookies, block);
        check(cookies == referenceCookies(std::string(before), block));
    }
    return 0;
}
