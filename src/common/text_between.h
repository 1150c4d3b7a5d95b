#pragma once
// Cutting a piece out of a page, a header line or an address by the markers around it.

#include <string>
#include <string_view>

namespace quill {

// The text between the first startMarker and the first endMarker after it, ASCII letter case
// ignored in both searches; empty when either is missing. "#引号" in a marker stands for one
// double quote character, so that markers holding quotes can be written plainly.
std::string textBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker);

// Everything after the last occurrence of marker (case-sensitive); empty when it is missing.
std::string textAfterLast(std::string_view text, std::string_view marker);

// Case-sensitive cut: after the first startMarker, before the first endMarker in the rest.
// An empty endMarker takes the whole rest, an empty startMarker everything before endMarker.
// Empty when a marker is missing or nothing stands between them.
std::string exactTextBetween(std::string_view text, std::string_view startMarker,
                             std::string_view endMarker);

}  // namespace quill
