/*
 * Reads spans as text, looks up attributes, empties the table and appends strings to its store.
 * Spans hold offsets, not pointers, so they stay valid when the store grows and reallocates.
 */
#include "web/xml_node_table.h"

#include <limits>

#include "common/gbk_text.h"

namespace quill {
namespace {

constexpr std::size_t kMaxStore = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::string XmlNodeTable::text(XmlSpan span) const {
    const std::string_view raw = bytes(span);
    return span.utf8 ? utf8ToGbk(raw) : std::string(raw);
}

// Compares raw bytes, so name must be GBK and match in case.
int XmlNodeTable::findAttribute(const XmlNode& node, std::string_view name) const {
    const auto list = attributes(node);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (bytes(list[i].name) == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void XmlNodeTable::clear() {
    // clear() keeps the capacity: a worker reloads the same document for every item.
    nodes_.clear();
    childSlots_.clear();
    attributes_.clear();
    cdataStore_.clear();
    cdataMarker_.clear();
    rootIndex_ = 0;
    source_.clear();
    store_.clear();
}

bool XmlNodeTable::store(std::string_view gbk, XmlSpan& span) {
    // Subtracting from the limit avoids the overflow that adding the two sizes could cause.
    if (gbk.size() > kMaxStore - store_.size()) {
        return false;
    }
    // The offset is the store's size before the append, so the span must be built first.
    span = XmlSpan{static_cast<std::uint32_t>(store_.size()),
                   static_cast<std::uint32_t>(gbk.size()), true, false};
    store_.append(gbk);
    return true;
}

}  // namespace quill
