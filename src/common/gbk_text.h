#pragma once
// Conversions between GBK (code page 936), UTF-8 and UTF-16.
//
// The core keeps every text as GBK bytes; these run only at the edges (XML answers declared
// UTF-8, the regex engine, the terminal, the windows). A character that GBK lacks becomes "?",
// as does every byte that is not part of a valid sequence of the source encoding.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quill {

std::string utf8ToGbk(std::string_view utf8);
// The GBK form of a UTF-8 text only when it holds every character (no "?" stands in for one
// GBK lacks); for paths, where a stand-in would name another file.
std::optional<std::string> exactGbk(std::string_view utf8);
std::string gbkToUtf8(std::string_view gbk);
std::u16string gbkToUtf16(std::string_view gbk);
std::string utf16ToGbk(std::u16string_view utf16);

// True when every byte belongs to a character of code page 936.
bool isValidGbk(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// True when every byte is below 0x80: such text reads the same in GBK and UTF-8.
bool isAscii(std::string_view text);

// Length in bytes (1 or 2) of the GBK character that starts at text[pos].
inline std::size_t gbkCharLength(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x81 || lead == 0xFF || pos + 1 >= text.size()) {
        return 1;
    }
    const auto trail = static_cast<unsigned char>(text[pos + 1]);
    return (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) ? 2 : 1;
}

// The last character boundary at or before pos (pos beyond the text: its end), so that a
// text cut there never ends in half a character.
inline std::size_t gbkBoundaryAtOrBefore(std::string_view text, std::size_t pos) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t next = at + gbkCharLength(text, at);
        if (next > pos) {
            return at;
        }
        at = next;
    }
    return text.size();
}

}  // namespace quill
