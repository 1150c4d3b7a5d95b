#include "web/xml_loader.h"

#include <algorithm>
#include <cstring>

#include "common/gbk_text.h"
#include "web/xml_encoding.h"
#include "web/xml_space.h"

namespace quill {
namespace {

// Offsets are 32-bit; with the CDATA markers an input can grow about fourfold.
constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;

std::size_t findByte(std::string_view text, char c, std::size_t from) {
    if (from >= text.size()) {
        return text.size();
    }
    const void* p = std::memchr(text.data() + from, c, text.size() - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : text.size();
}

std::size_t findLastByte(std::string_view text, char c) {
    const void* p = ::memrchr(text.data(), c, text.size());
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data())
             : std::string_view::npos;
}

// Where the tag ends: the first ">" outside a double-quoted attribute value (the quotes the
// attribute reader knows), so that a ">" in the text after it, or in a value, is text. A
// quote left open (no such ">") ends it at the last ">", as before.
std::size_t tagEnd(std::string_view token) {
    bool quoted = false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '"') {
            quoted = !quoted;
        } else if (token[i] == '>' && !quoted) {
            return i;
        }
    }
    return findLastByte(token, '>');
}

enum class EndName { Same, Different, NeedsGbk };

// The end tag's name is the token less its white space, "/" and ">"; compared without building
// it. A UTF-8 token with other than ASCII in it must be converted first, as the GBK text would be.
EndName compareEndName(std::string_view token, std::string_view name, bool utf8) {
    std::size_t matched = 0;
    for (const char c : token) {
        if (c == '/' || c == '>' || isXmlSpace(c)) {
            continue;
        }
        if (utf8 && static_cast<unsigned char>(c) >= 0x80) {
            return EndName::NeedsGbk;
        }
        if (matched == name.size() || name[matched] != c) {
            return EndName::Different;
        }
        ++matched;
    }
    return matched == name.size() ? EndName::Same : EndName::Different;
}

}  // namespace

bool XmlLoader::load(XmlNodeTable& table, std::string_view bytes, XmlLoadOptions options) {
    table.clear();
    if (bytes.size() > kMaxInputBytes) {
        return false;
    }
    table_ = &table;
    utf8_ = readsAsUtf8(bytes, options.assumeUtf8);
    if (utf8_) {
        // The conversion stops at the first zero byte.
        bytes = bytes.substr(0, findByte(bytes, '\0', 0));
    }
    sections_.markerAt.clear();
    // "<" is never the second byte of a GBK character, so a plain search is exact.
    const std::size_t firstSection = bytes.find(kCdataOpen);
    if (firstSection == std::string_view::npos) {
        table.source_.assign(bytes);
    } else {
        table.cdataMarker_ = drawCdataMarker(bytes, !utf8_);
        setAsideCdata(bytes, firstSection, table.cdataMarker_, !utf8_, sections_);
        table.source_.swap(sections_.text);
        for (const std::string_view content : sections_.contents) {
            XmlSpan span;
            table.store(content, span);
            span.utf8 = utf8_;
            table.cdataStore_.push_back(span);
        }
    }
    const bool parsed = parseTokens(options.quotedSplit);
    table_ = nullptr;
    if (!parsed) {
        table.clear();
    }
    return parsed;
}

bool XmlLoader::parseTokens(bool quotedSplit) {
    const std::string_view source = table_->source_;
    open_.clear();
    pending_.clear();
    open_.emplace_back();
    bool quoted = false;
    std::size_t begin = 0;
    for (;;) {
        std::size_t end = begin;
        if (quotedSplit) {
            // Double quotes toggle from the start of the input, across tags and texts.
            while (end < source.size() && (source[end] != '<' || quoted)) {
                quoted ^= source[end] == '"';
                ++end;
            }
        } else {
            end = findByte(source, '<', begin);
        }
        if (!token(begin, end)) {
            return false;
        }
        if (end >= source.size()) {
            break;
        }
        begin = end + 1;
    }
    table_->rootIndex_ = table_->nodeCount();
    return true;
}

bool XmlLoader::token(std::size_t begin, std::size_t end) {
    const std::string_view token = std::string_view(table_->source_).substr(begin, end - begin);
    if (token.empty() || onlyXmlSpace(token)) {
        return true;
    }
    const auto first = static_cast<unsigned char>(token[0]);
    if (first == '?' || first == '!') {
        return true;
    }
    if (utf8_ && first >= 0x80 && firstCharUnknown(token)) {
        return true;  // it reads "?" in GBK: a declaration as far as the split is concerned
    }
    const std::size_t gt = first == '/' ? findLastByte(token, '>') : tagEnd(token);
    if (gt == std::string_view::npos) {
        return false;
    }
    if (first == '/') {
        return endTag(token, gt);
    }
    return startTag(begin, token, gt);
}

bool XmlLoader::firstCharUnknown(std::string_view token) const {
    // A UTF-8 character has at most four bytes.
    return utf8ToGbk(token.substr(0, 4))[0] == '?';
}

bool XmlLoader::endTag(std::string_view token, std::size_t gt) {
    if (token[gt - 1] == '/' || open_.size() < 2) {
        return false;
    }
    const std::string_view name = table_->bytes(open_.back().name);
    EndName same = compareEndName(token, name, utf8_);
    if (same == EndName::NeedsGbk) {
        converted_ = utf8ToGbk(token);
        same = compareEndName(converted_, name, false);
    }
    if (same != EndName::Same) {
        return false;
    }
    const OpenElement element = open_.back();
    open_.pop_back();
    complete(element);
    return true;
}

bool XmlLoader::startTag(std::size_t begin, std::string_view token, std::size_t gt) {
    std::string_view tag = token.substr(0, gt);
    const bool emptyElement = !tag.empty() && tag.back() == '/';
    if (emptyElement) {
        tag.remove_suffix(1);
    }
    OpenElement element;
    element.firstAttribute = static_cast<std::uint32_t>(table_->attributes_.size());
    if (!readTag(begin, tag, element)) {
        return false;
    }
    if (emptyElement) {
        element.firstPending = static_cast<std::uint32_t>(pending_.size());
        complete(element);
        return true;
    }
    element.text = textOf(begin + gt + 1, begin + token.size());
    element.firstPending = static_cast<std::uint32_t>(pending_.size());
    open_.push_back(element);
    return true;
}

// The text after the tag; a text holding a set-aside CDATA section is that section's content
// alone. Markers never occur in the input and hold neither "<" nor ">", so a marker found in
// the text is one put there, whole.
XmlSpan XmlLoader::textOf(std::size_t begin, std::size_t end) const {
    const auto& markers = sections_.markerAt;
    if (!markers.empty()) {
        const auto at = std::lower_bound(markers.begin(), markers.end(), begin);
        if (at != markers.end() && *at < end) {
            return table_->cdataStore_[static_cast<std::size_t>(at - markers.begin())];
        }
    }
    return XmlSpan{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin),
                   false, utf8_};
}

// Numbers the element, gives it the children completed since it opened and hands it to the
// element below it on the stack.
void XmlLoader::complete(const OpenElement& element) {
    XmlNodeTable& table = *table_;
    const auto number = static_cast<std::uint32_t>(table.nodes_.size() + 1);
    XmlNode node;
    node.name = element.name;
    if (!onlyXmlSpace(table.bytes(element.text))) {
        node.text = element.text;
    }
    node.index = number;
    node.firstAttribute = element.firstAttribute;
    node.attributeCount = element.attributeCount;
    node.firstChild = static_cast<std::uint32_t>(table.childSlots_.size());
    const auto children = std::span(pending_).subspan(element.firstPending);
    node.childCount = static_cast<std::uint32_t>(children.size());
    for (const std::uint32_t child : children) {
        table.childSlots_.push_back(child);
        table.nodes_[child - 1].parent = number;
    }
    pending_.resize(element.firstPending);
    pending_.push_back(number);
    table.nodes_.push_back(node);
}

}  // namespace quill
