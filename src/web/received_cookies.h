#pragma once
// The cookies an answer sets, as the name=value text the HTTP routines hand back.

#include <string>
#include <string_view>

namespace quill {

// For every line of headerBlock (lines end in CR LF) that holds "Set-Cookie" and has a value
// ("=" followed later by ";"), appends the text between "Set-Cookie:" and the first ";",
// trimmed of spaces, to cookies, with "; " before it when cookies is not empty. A cookie
// with an empty value, or whose value is not followed by ";", is left out.
void appendReceivedCookies(std::string& cookies, std::string_view headerBlock);

}  // namespace quill
