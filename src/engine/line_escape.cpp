/*
 * Turns a text into one line and back, byte by byte. Both directions must be given the same
 * LineTabs, or an escaped tab is refused on reading.
 */
#include "engine/line_escape.h"

namespace quill {

std::string lineEscaped(std::string_view text, LineTabs tabs) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 8);
    for (char c : text) {
        switch (c) {
            // Doubled so that a backslash followed by "n" in the text does not read back as a line
            // break. A GBK character whose second byte is 0x5C gets that byte doubled too, and
            // lineUnescaped halves it again.
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += tabs == LineTabs::Escaped ? "\\t" : "\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<std::string> lineUnescaped(std::string_view text, LineTabs tabs) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a text ending in a lone backslash is
        // refused before text[i] is read.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                // With Kept the writer leaves tabs bare, so this escape cannot be its work.
                if (tabs == LineTabs::Kept) {
                    return std::nullopt;
                }
                out += '\t';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace quill
