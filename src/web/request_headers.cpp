/*
 * Composes request headers in two shapes: one CR LF text where the caller's lines come first and
 * can displace defaults, and a list of separate lines. A splitter turns the first shape into the
 * second. No state is kept between calls.
 */
#include "web/request_headers.h"

#include "common/gbk_search.h"

namespace quill {

std::string fetchHeaderText(std::string_view extraHeaders, std::string_view address,
                            bool postBody) {
    std::string text(extraHeaders);
    // An open last line would run into the first default appended. Empty text gets no CR LF, which
    // would put a blank line first.
    if (!text.empty() && !text.ends_with("\r\n")) {
        text += "\r\n";
    }
    // Each name is looked for, "Name: " with its space, in the text built so far.
    const auto lacks = [&](std::string_view name) {
        // The colon and space take part in the search, so a caller's "Accept-Language: en" does
        // not suppress the Accept default.
        return !gbkContains(text, name, Case::IgnoreAscii);
    };
    if (lacks("Accept: ")) {
        text += "Accept: ";
        text += acceptedTypes;
        text += "\r\n";
    }
    if (lacks("Referer: ")) {
        text += "Referer: ";
        text += address;
        text += "\r\n";
    }
    if (lacks("Accept-Language: ")) {
        text += "Accept-Language: zh-cn\r\n";
    }
    if (postBody && lacks("Content-Type: ")) {
        text += "Content-Type: ";
        text += formContentType;
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> scriptedHeaderLines(std::string_view referrer, std::string_view cookies) {
    std::vector<std::string> lines;
    lines.push_back("Referrer: " + std::string(referrer));
    lines.push_back("Accept: " + std::string(acceptedTypes));
    lines.emplace_back("Accept-Language: zh-cn");
    lines.push_back("Content-Type: " + std::string(formContentType));
    if (!cookies.empty()) {
        lines.push_back("Cookie: " + std::string(cookies));
    }
    return lines;
}

std::vector<std::string> headerLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // In "A: 1\r\n\r\nB: 2" pieces start at 0, 6 and 8; the one at 6 is empty, and the last moves
    // start to 14, past the size of 12.
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            lines.emplace_back(text.substr(start, end - start));
        }
        start = end + 2;
    }
    return lines;
}

}  // namespace quill
