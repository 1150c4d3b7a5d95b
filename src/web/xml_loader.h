#pragma once
// Reading bytes into a node table: the encoding, the CDATA sections, the split at "<" and the
// stack of open elements.
//
// UTF-8 input is parsed as it stands and only what is read later is converted: the markup
// bytes are ASCII and never part of a multi-byte character, so every position found in the
// UTF-8 bytes is the position it would have in the GBK text. Where a result needs bytes
// removed or joined (tag names, attributes, end-tag names) the piece is converted first.
//
// Nothing here recurses, and every step is linear in the input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/xml_cdata.h"
#include "web/xml_node_table.h"

namespace quill {

struct XmlLoadOptions {
    bool assumeUtf8 = false;   // read as UTF-8 unless the declaration says gb2312
    bool quotedSplit = false;  // a "<" between double quotes does not start a tag
};

class XmlLoader {
  public:
    XmlLoader() = default;
    // Holds only scratch space, which a copy does not need.
    XmlLoader(const XmlLoader&) {}
    // Copies nothing, so assigning a loader to itself is harmless.
    XmlLoader& operator=(const XmlLoader&) {  // NOLINT(bugprone-unhandled-self-assignment)
        return *this;
    }

    // Replaces the table's content; false (and an empty table) when the input does not parse.
    bool load(XmlNodeTable& table, std::string_view bytes, XmlLoadOptions options);

  private:
    struct OpenElement {
        XmlSpan name;
        XmlSpan text;
        std::uint32_t firstAttribute = 0;
        std::uint32_t attributeCount = 0;
        std::uint32_t firstPending = 0;  // its completed children start here in pending_
    };

    bool parseTokens(bool quotedSplit);
    bool token(std::size_t begin, std::size_t end);
    bool endTag(std::string_view token, std::size_t gt);
    bool startTag(std::size_t begin, std::string_view token, std::size_t gt);
    bool firstCharUnknown(std::string_view token) const;
    XmlSpan textOf(std::size_t begin, std::size_t end) const;
    void complete(const OpenElement& element);

    // Start tags (xml_start_tag.cpp).
    bool readTag(std::size_t begin, std::string_view tag, OpenElement& element);
    bool readTagPieces(std::string_view tag, OpenElement& element);

    XmlNodeTable* table_ = nullptr;
    bool utf8_ = false;
    std::vector<OpenElement> open_;  // bottom: the document placeholder
    std::vector<std::uint32_t> pending_;
    CdataSections sections_;
    std::string converted_;
    std::string squeezed_;
    std::string value_;
    std::vector<std::string_view> pieces_;
};

}  // namespace quill
