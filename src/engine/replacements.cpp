#include "engine/replacements.h"

#include "common/gbk_literal.h"
#include "common/gbk_search.h"

namespace quill {
namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where the next tag or comment starts: "<" followed by a letter, "/", "!" or "?", as an HTML
// reader takes it; any other "<" is text. None of these bytes is ever the trail byte of a GBK
// character, so a byte search finds only whole characters.
std::size_t nextTag(std::string_view text, std::size_t from) {
    for (std::size_t i = text.find('<', from); i != npos; i = text.find('<', i + 1)) {
        if (i + 1 < text.size()) {
            const char c = text[i + 1];
            if (isAsciiLetter(c) || c == '/' || c == '!' || c == '?') {
                return i;
            }
        }
    }
    return npos;
}

// Just past the tag that starts at start: at its ">" outside a quoted attribute value, or the
// end of the text for a tag left open. In the cleaned description a quote stands doubled.
std::size_t tagEnd(std::string_view text, std::size_t start) {
    if (text.substr(start, 4) == "<!--") {
        const std::size_t close = text.find("-->", start + 4);
        return close == npos ? text.size() : close + 3;
    }
    std::string_view quote;  // the quote that closes the value being read; empty outside one
    bool afterEquals = false;
    std::size_t i = start + 1;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (!quote.empty()) {
            if (rest.starts_with(quote)) {
                i += quote.size();
                quote = {};
            } else {
                ++i;
            }
            continue;
        }
        if (afterEquals && (rest.starts_with("\"\"") || rest.starts_with("'"))) {
            quote = rest.substr(0, rest[0] == '\'' ? 1 : 2);
            i += quote.size();
            afterEquals = false;
            continue;
        }
        const char c = text[i++];
        if (c == '>') {
            return i;
        }
        if (c == '=') {
            afterEquals = true;
        } else if (c != ' ' && c != '\t' && c != '\n') {
            afterEquals = false;
        }
    }
    return text.size();
}

}  // namespace

std::string applyReplacements(std::string text, const OptionsValues& options, QuoteRule quotes) {
    // In a doubled text a typed quote stands as two: a from-text with a single quote would
    // match half of a pair and leave the other half alone in the field.
    auto typed = [quotes](const std::string& t) {
        return quotes == QuoteRule::Doubled ? replaceAll(t, "\"", "\"\"") : t;
    };
    for (const ReplacementPair& pair : options.replacements) {
        if (!pair.from.empty()) {
            text = replaceAll(text, typed(pair.from), typed(pair.to));
        }
    }
    return text;
}

std::string applyReplacementsToDescription(std::string_view desc, const OptionsValues& options) {
    std::string result;
    result.reserve(desc.size());
    std::size_t i = 0;
    while (i < desc.size()) {
        const std::size_t tag = nextTag(desc, i);
        const std::size_t textEnd = tag == npos ? desc.size() : tag;
        result += applyReplacements(std::string(desc.substr(i, textEnd - i)), options,
                                    QuoteRule::Doubled);
        if (tag == npos) {
            break;
        }
        const std::size_t end = tagEnd(desc, tag);
        result += desc.substr(tag, end - tag);
        i = end;
    }
    return result;
}

std::string replacementsInForce(const OptionsValues& options) {
    std::string pairs;
    for (const ReplacementPair& pair : options.replacements) {
        if (pair.from.empty()) {
            continue;
        }
        if (!pairs.empty()) {
            pairs += "，"_gbk;
        }
        pairs += "“"_gbk + pair.from + "” → “"_gbk + pair.to + "”"_gbk;
    }
    return pairs.empty() ? pairs : "  替换："_gbk + pairs;
}

}  // namespace quill
