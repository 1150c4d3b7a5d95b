#pragma once
// CDATA sections are set aside before a document is split into tags: each section is replaced
// by a marker and its number, and its content is kept apart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

inline constexpr std::string_view kCdataOpen = "<![CDATA[";
inline constexpr std::string_view kCdataClose = "]]>";

// "@" and five capital letters from currentRandom(), drawn again (up to 100 times) while the
// marker occurs in text. When all 100 occur, markers one letter longer each time are drawn.
// gbk: text is GBK, and only matches on character boundaries count.
std::string drawCdataMarker(std::string_view text, bool gbk);

struct CdataSections {
    std::string text;  // the input with every section replaced by marker, ",", number, "."
    std::vector<std::uint32_t> markerAt;     // position of each marker in text
    std::vector<std::string_view> contents;  // each section's content, a view into the input
};

// Replaces the sections from the first "<![CDATA[" (at first) on. A section without a "]]>"
// after it, and everything after it, stays as it is: there is nothing to close it.
void setAsideCdata(std::string_view input, std::size_t first, std::string_view marker, bool gbk,
                   CdataSections& out);

}  // namespace quill
