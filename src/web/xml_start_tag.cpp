// Start tags: the element name and the attributes.

#include "common/gbk_text.h"
#include "web/xml_loader.h"
#include "web/xml_space.h"

namespace quill {

bool XmlLoader::readTag(std::size_t begin, std::string_view tag, OpenElement& element) {
    // Nearly every tag is a bare name, perhaps with white space after it: its name is then a
    // piece of the loaded bytes as they stand.
    std::size_t nameEnd = 0;
    for (; nameEnd < tag.size(); ++nameEnd) {
        const auto c = static_cast<unsigned char>(tag[nameEnd]);
        if (c == ' ') {
            break;
        }
        if (c == '=' || c == '"' || (utf8_ && c >= 0x80)) {
            return readTagPieces(tag, element);
        }
    }
    if (!onlyXmlSpace(tag.substr(nameEnd))) {
        return readTagPieces(tag, element);
    }
    element.name = XmlSpan{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(nameEnd),
                           false, false};
    return true;
}

bool XmlLoader::readTagPieces(std::string_view tag, OpenElement& element) {
    std::string_view gbk = tag;
    if (utf8_ && !isAscii(tag)) {
        converted_ = utf8ToGbk(tag);
        gbk = converted_;
    }
    // White space touching an "=" goes, however much of it there is: one pass over each run.
    squeezed_.clear();
    for (std::size_t i = 0; i < gbk.size();) {
        if (!isXmlSpace(gbk[i])) {
            squeezed_.push_back(gbk[i++]);
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < gbk.size() && isXmlSpace(gbk[runEnd])) {
            ++runEnd;
        }
        const bool touchesEquals =
            (i > 0 && gbk[i - 1] == '=') || (runEnd < gbk.size() && gbk[runEnd] == '=');
        if (!touchesEquals) {
            squeezed_.append(gbk.substr(i, runEnd - i));
        }
        i = runEnd;
    }
    // Pieces end at spaces outside double quotes; tabs and line breaks do not separate.
    const std::string_view squeezed = squeezed_;
    pieces_.clear();
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < squeezed.size(); ++i) {
        if (squeezed[i] == '"') {
            quoted = !quoted;
        } else if (squeezed[i] == ' ' && !quoted) {
            pieces_.push_back(squeezed.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces_.push_back(squeezed.substr(start));

    XmlNodeTable& table = *table_;
    if (!table.store(pieces_[0], element.name)) {
        return false;
    }
    for (std::size_t k = 1; k < pieces_.size(); ++k) {
        const std::string_view piece = pieces_[k];
        if (onlyXmlSpace(piece) || piece == "/") {
            continue;
        }
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            return false;
        }
        value_.clear();
        for (const char c : piece.substr(equals + 1)) {
            if (c != '"') {
                value_.push_back(c);
            }
        }
        XmlAttribute attribute;
        if (!table.store(piece.substr(0, equals), attribute.name) ||
            !table.store(value_, attribute.value)) {
            return false;
        }
        table.attributes_.push_back(attribute);
        ++element.attributeCount;
    }
    return true;
}

}  // namespace quill
