#pragma once
// Decoding HTML character references in GBK text taken from pages: names a seller reads.

#include <string>
#include <string_view>

namespace quill {

// The text with "&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&nbsp;" (a space) and numeric
// references ("&#39;", "&#x27;") replaced by their characters, again and again while a pass
// changes something, so "&amp;amp;lt;" ends as "<". A numeric reference to a character that
// GBK lacks becomes "?"; one to NUL, a surrogate or beyond U+10FFFF stays as written, as does
// every "&" that starts no known reference.
std::string decodeCharacterReferences(std::string_view gbk);

}  // namespace quill
