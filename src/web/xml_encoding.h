#pragma once
// Which encoding a document's bytes are read in.

#include <string>
#include <string_view>

namespace quill {

// The declared encoding: the text between the first "encoding" (any case) and the next "?>",
// without "=" and double quotes, trimmed and lower-cased. Empty when either is missing.
std::string declaredEncoding(std::string_view bytes);

// True when the bytes are UTF-8 to be read as GBK: declared "utf-8", or assumed by the caller
// unless declared "gb2312". Anything else counts as GBK already.
bool readsAsUtf8(std::string_view bytes, bool assumeUtf8);

}  // namespace quill
