#include "common/portable_name.h"

#include <algorithm>
#include <array>

#include "common/gbk_search.h"
#include "common/gbk_text.h"

namespace quill {
namespace {

bool refusedByWindows(unsigned char c) {
    return c < 0x20 || c == 0x7F ||
           std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

std::size_t utf8Length(std::string_view gbk) {
    return gbkToUtf8(gbk).size();
}

}  // namespace

bool isWindowsDeviceName(std::string_view name, NameText text) {
    // Windows reads the part before the first dot, spaces at its end dropped.
    std::string_view stem = name.substr(0, name.find('.'));
    while (stem.ends_with(' ')) {
        stem.remove_suffix(1);
    }
    static constexpr std::array<std::string_view, 6> kPlain{"con", "prn",    "aux",
                                                            "nul", "conin$", "conout$"};
    const std::string lower = asciiLower(stem);
    for (std::string_view device : kPlain) {
        if (lower == device) {
            return true;
        }
    }
    if (!lower.starts_with("com") && !lower.starts_with("lpt")) {
        return false;
    }
    const std::string_view number = std::string_view(lower).substr(3);
    if (number.size() == 1) {
        return number[0] >= '0' && number[0] <= '9';
    }
    return text == NameText::Utf8 &&
           (number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3");
}

std::string portableName(std::string_view gbkText) {
    std::string name;
    for (std::size_t at = 0; at < gbkText.size();) {
        const std::size_t length = gbkCharLength(gbkText, at);
        // A trail byte may be "\" or "|": only a single-byte character is looked at.
        if (length == 2 || !refusedByWindows(static_cast<unsigned char>(gbkText[at]))) {
            name.append(gbkText.substr(at, length));
        }
        at += length;
    }
    // Windows drops them when it makes the name, so the reference would miss the folder.
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
        name.pop_back();
    }
    if (isWindowsDeviceName(name)) {
        // Before the extension, which would not keep it from being the device.
        name.insert(std::min(name.find('.'), name.size()), 1, '_');
    }
    return name;
}

std::string fitName(std::string_view gbkName, std::string_view suffix, std::size_t maxCharacters,
                    std::size_t maxUtf8Bytes) {
    const std::size_t suffixBytes = utf8Length(suffix);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < suffix.size(); at += gbkCharLength(suffix, at)) {
        ++characters;
    }
    std::size_t bytes = suffixBytes;
    std::size_t at = 0;
    while (at < gbkName.size()) {
        const std::size_t length = gbkCharLength(gbkName, at);
        const std::size_t more = utf8Length(gbkName.substr(at, length));
        if (characters + 1 > maxCharacters || bytes + more > maxUtf8Bytes) {
            break;
        }
        ++characters;
        bytes += more;
        at += length;
    }
    return std::string(gbkName.substr(0, at));
}

}  // namespace quill
