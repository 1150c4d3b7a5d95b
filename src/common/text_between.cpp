/*
 * Cuts pieces out of a text by searching for markers and copying what lies past or between them. A
 * closing marker is sought only in what follows the opening one, so an earlier occurrence never
 * ends the piece.
 */
#include "common/text_between.h"

#include "common/gbk_literal.h"
#include "common/gbk_search.h"

namespace quill {

std::string textBetween(std::string_view text, std::string_view startMarker,
                        std::string_view endMarker) {
    const std::string& quoteWord = "#引号"_gbk;
    // Replaced before searching, and the cut below skips start.size(), not startMarker.size():
    // "id=#引号" is 8 bytes in GBK, but the quote form found in the text is only 4.
    const std::string start = replaceAll(startMarker, quoteWord, "\"");
    const std::string end = replaceAll(endMarker, quoteWord, "\"");
    const std::size_t at = gbkFind(text, start, 0, Case::IgnoreAscii);
    if (at == npos) {
        return {};
    }
    const std::string_view rest = text.substr(at + start.size());
    const std::size_t stop = gbkFind(rest, end, 0, Case::IgnoreAscii);
    if (stop == npos) {
        return {};
    }
    return std::string(rest.substr(0, stop));
}

std::string textAfterLast(std::string_view text, std::string_view marker) {
    const std::size_t at = gbkFindLast(text, marker);
    if (at == npos) {
        return {};
    }
    // A marker at the very end gives an empty text, just as a missing one does: callers cannot
    // tell the two apart.
    return std::string(text.substr(at + marker.size()));
}

std::string exactTextBetween(std::string_view text, std::string_view startMarker,
                             std::string_view endMarker) {
    if (startMarker.empty()) {
        const std::size_t stop = gbkFind(text, endMarker);
        return stop == npos ? std::string() : std::string(text.substr(0, stop));
    }
    const std::size_t at = gbkFind(text, startMarker);
    if (at == npos) {
        return {};
    }
    const std::string_view rest = text.substr(at + startMarker.size());
    if (endMarker.empty()) {
        return std::string(rest);
    }
    const std::size_t stop = gbkFind(rest, endMarker);
    return stop == npos ? std::string() : std::string(rest.substr(0, stop));
}

}  // namespace quill
