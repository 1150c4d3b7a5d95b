/*
 * Walks a header block line by line and joins the name=value part of its cookie lines onto the
 * caller's text.
 */
#include "web/received_cookies.h"

#include "common/gbk_search.h"
#include "common/text_between.h"
#include "common/trim.h"

namespace quill {

void appendReceivedCookies(std::string& cookies, std::string_view headerBlock) {
    if (!gbkContains(headerBlock, "Set-Cookie:")) {
        return;
    }
    std::size_t start = 0;
    while (start < headerBlock.size()) {
        std::size_t end = headerBlock.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = headerBlock.size();
        }
        const std::string_view line = headerBlock.substr(start, end - start);
        // After a last line without CR LF this lies past the end, which ends the loop.
        start = end + 2;
        // "Set-Cookie: a=1; Path=/" passes and adds "a=1"; "Set-Cookie: a=; Path=/" has nothing
        // between "=" and ";" and is skipped.
        if (!gbkContains(line, "Set-Cookie") || exactTextBetween(line, "=", ";").empty()) {
            continue;
        }
        if (!cookies.empty()) {
            cookies += "; ";
        }
        cookies += trimSpaces(exactTextBetween(line, "Set-Cookie:", ";"));
    }
}

}  // namespace quill
