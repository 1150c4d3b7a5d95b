#pragma once
// Searching and replacing inside GBK text.
//
// A match must start on a character boundary: the trail byte of a two-byte character can be an
// ASCII letter, "|", "@" or "\", and a byte-wise search would cut such a character in half.
// Positions handed in as starting points must themselves be character boundaries.

#include <cstddef>
#include <string>
#include <string_view>

namespace quill {

constexpr std::size_t npos = std::string_view::npos;

enum class Case { Sensitive, IgnoreAscii };

// First occurrence of needle at or after from; npos when there is none. An empty needle
// matches at from.
std::size_t gbkFind(std::string_view text, std::string_view needle, std::size_t from = 0,
                    Case mode = Case::Sensitive);

// Last occurrence of needle (case-sensitive); npos when there is none.
std::size_t gbkFindLast(std::string_view text, std::string_view needle);

inline bool gbkContains(std::string_view text, std::string_view needle,
                        Case mode = Case::Sensitive) {
    return gbkFind(text, needle, 0, mode) != npos;
}

// Every non-overlapping occurrence of from, left to right, replaced by to. An empty from
// leaves the text unchanged.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to,
                       Case mode = Case::Sensitive);

// ASCII letters lowered; every other byte unchanged.
std::string asciiLower(std::string_view text);

}  // namespace quill
