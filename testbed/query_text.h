#pragma once
// Request targets as they arrive: the raw query split into name/value pairs and decoded.
//
// Only %XX sequences are decoded; "+" stays "+" (the gateway's clients send a space as %20
// and a literal "+" must keep its meaning inside a signed value).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quill::sandbox {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// %XX sequences replaced by their bytes; a "%" not followed by two hexadecimal digits stays.
std::string percentDecode(std::string_view text);

// The path part of a request target (before "?"), percent-decoded.
std::string targetPath(std::string_view target);

// The query part of a request target (after the first "?"), split at "&" into name=value
// pairs, both halves percent-decoded. Empty pieces (as in "?&pageNum=2") are skipped; a piece
// without "=" gives an empty value.
QueryPairs targetQuery(std::string_view target);

// The value of the first pair with that name, or nullptr.
const std::string* findValue(const QueryPairs& pairs, std::string_view name);

}  // namespace quill::sandbox
