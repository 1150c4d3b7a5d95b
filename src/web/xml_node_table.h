#pragma once
// The node table behind an XmlDocument: every element with its name, text, attributes and
// children, numbered from 1 in the order in which the elements were completed.
//
// Names and attribute texts are kept as GBK bytes. Element texts of a document read as UTF-8
// stay UTF-8 inside the table and become GBK when they are read, so that a load converts only
// what is asked for. Everything is kept in a few flat arrays, so a load allocates almost
// nothing once the table has been used, and copying or dropping a table never recurses.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quill {

// Where a name, value or text lives: in the loaded bytes or in the table's own store.
struct XmlSpan {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    bool inStore = false;
    bool utf8 = false;  // UTF-8 bytes that become GBK when read
};

struct XmlAttribute {
    XmlSpan name;
    XmlSpan value;
};

struct XmlNode {
    XmlSpan name;
    XmlSpan text;
    std::uint32_t parent = 0;  // 0 for the root
    std::uint32_t index = 0;   // the node's own number
    // Children and attributes are blocks of the table's shared arrays.
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
    std::uint32_t firstAttribute = 0;
    std::uint32_t attributeCount = 0;
};

class XmlNodeTable {
  public:
    // Reading.
    std::uint32_t rootIndex() const { return rootIndex_; }
    std::uint32_t nodeCount() const { return static_cast<std::uint32_t>(nodes_.size()); }
    bool exists(std::uint32_t number) const { return number >= 1 && number <= nodes_.size(); }
    // number from 1 to nodeCount().
    const XmlNode& node(std::uint32_t number) const { return nodes_[number - 1]; }
    std::span<const std::uint32_t> children(const XmlNode& node) const {
        return {childSlots_.data() + node.firstChild, node.childCount};
    }
    std::span<const XmlAttribute> attributes(const XmlNode& node) const {
        return {attributes_.data() + node.firstAttribute, node.attributeCount};
    }
    // The stored bytes of a span, before any conversion.
    std::string_view bytes(XmlSpan span) const {
        const std::string& from = span.inStore ? store_ : source_;
        return std::string_view(from).substr(span.offset, span.length);
    }
    // The span as GBK text.
    std::string text(XmlSpan span) const;
    // Position of the first attribute of that exact name, or -1.
    int findAttribute(const XmlNode& node, std::string_view name) const;

    const std::string& cdataMarker() const { return cdataMarker_; }
    std::size_t cdataCount() const { return cdataStore_.size(); }
    std::string cdata(std::size_t number) const { return text(cdataStore_[number - 1]); }

    void clear();

  private:
    friend class XmlLoader;

    // Copies GBK bytes into the store; false when the store would outgrow its 32-bit offsets.
    bool store(std::string_view gbk, XmlSpan& span);

    std::vector<XmlNode> nodes_;  // node n at nodes_[n - 1]
    std::vector<std::uint32_t> childSlots_;
    std::vector<XmlAttribute> attributes_;
    std::vector<XmlSpan> cdataStore_;  // section n at cdataStore_[n - 1]
    std::string cdataMarker_;
    std::uint32_t rootIndex_ = 0;
    std::string source_;  // the loaded bytes, with the CDATA sections set aside
    std::string store_;   // the names and values the loader decoded or copied
};

}  // namespace quill
