#pragma once
// The request header lines of HttpFetch and ScriptedHttpFetch, in the order they go out.

#include <string>
#include <string_view>
#include <vector>

namespace quill {

inline constexpr std::string_view fetchUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr std::string_view acceptedTypes =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
inline constexpr std::string_view formContentType = "application/x-www-form-urlencoded";

// HttpFetch's header text: extraHeaders (closed with CR LF if the caller left it open), then
// each default line whose "Name: " does not already occur in the text (ASCII case ignored):
// Accept, Referer (the address), Accept-Language; with postBody (POST with a body) also
// Content-Type. The Content-Length line that follows it is written by the transfer itself,
// so that a request re-sent without its body (after a redirect, or to learn the server's
// authentication) never announces one.
std::string fetchHeaderText(std::string_view extraHeaders, std::string_view address, bool postBody);

// ScriptedHttpFetch's header lines: Referrer, Accept, Accept-Language, Content-Type, and
// Cookie when cookies is not empty.
std::vector<std::string> scriptedHeaderLines(std::string_view referrer, std::string_view cookies);

// The lines of a header text without their CR LF, in order; empty lines dropped.
std::vector<std::string> headerLines(std::string_view text);

}  // namespace quill
