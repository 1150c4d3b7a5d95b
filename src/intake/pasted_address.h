#pragma once
// Addresses as sellers paste them: the marketplace's share text puts the address between a
// tag and the title ("【淘宝】https://item.taobao.com/item.htm?id=1 「标题」").

#include <string>
#include <string_view>

namespace quill {

// Text that begins with "http://" or "https://" (letter case ignored) as it stands; otherwise
// the first such address in it, up to the first space, control byte, quote, angle bracket or
// non-ASCII character; otherwise the text as it stands.
std::string pastedAddress(std::string_view text);

// The item id of a bare item address ("http(s)://…?…id=DIGITS…"): one address, nothing
// around it, no space or "|" inside, its "id" parameter all digits. Empty for anything else.
std::string bareAddressItemId(std::string_view line);

}  // namespace quill
