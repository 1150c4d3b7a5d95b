// Changing a node table: adding and removing elements, names, texts and attributes.

#include <algorithm>
#include <limits>
#include <vector>

#include "web/xml_node_table.h"

namespace quill {
namespace {

// Makes room for one more entry in a block of a shared array. A block at the end of the array
// grows in place; any other moves to the end with twice its room, so a series of additions
// costs amortised constant time whatever their order.
template <typename T>
void growBlock(std::vector<T>& array, std::uint32_t& first, std::uint32_t count,
               std::uint32_t& room) {
    // count is the number of entries in use and room the number reserved; a spare slot means
    // nothing has to move.
    if (count < room) {
        return;
    }
    // The block ends where the array ends, so one more slot extends it: first 10 and room 3 in an
    // array of 13 become room 4 in an array of 14.
    if (first + room == array.size()) {
        array.emplace_back();
        ++room;
        return;
    }
    // A full block of 6 in an array of 40 moves to position 40 with room for 12, while an empty
    // one gets 4. The old slots stay in the array unused.
    const std::uint32_t newRoom = std::max<std::uint32_t>(4, count * 2);
    const auto newFirst = static_cast<std::uint32_t>(array.size());
    array.resize(array.size() + newRoom);
    // Both iterators are taken after the resize, which may have reallocated the array.
    std::copy_n(array.begin() + first, count, array.begin() + newFirst);
    first = newFirst;
    room = newRoom;
}

}  // namespace

// parent may refer into nodes_, because only childSlots_ can reallocate here. The new child
// becomes the last one.
void XmlNodeTable::appendChild(XmlNode& parent, std::uint32_t child) {
    growBlock(childSlots_, parent.firstChild, parent.childCount, parent.childRoom);
    childSlots_[parent.firstChild + parent.childCount] = child;
    ++parent.childCount;
}

// Returns the new element's number, or 0 on failure. With parent 0 the element becomes the root; a
// previous root is not removed, only no longer pointed to by rootIndex_.
std::uint32_t XmlNodeTable::addNode(std::uint32_t parent, std::string_view name,
                                    std::string_view text) {
    if (parent != 0 && !exists(parent)) {
        return 0;
    }
    XmlSpan nameSpan;
    XmlSpan textSpan;
    // Both strings are stored before a number is taken, so a full store leaves the nodes and the
    // free list as they were.
    if (!store(name, nameSpan) || !store(text, textSpan)) {
        return 0;
    }
    std::uint32_t number = 0;
    // The number freed longest ago is reused first, as removeNode adds to the back of this queue.
    if (!freeIndices_.empty()) {
        number = freeIndices_.front();
        freeIndices_.pop_front();
    } else if (nodes_.size() < std::numeric_limits<std::uint32_t>::max()) {
        nodes_.emplace_back();
        number = static_cast<std::uint32_t>(nodes_.size());
    } else {
        return 0;
    }
    XmlNode& node = mutableNode(number);
    // A reused slot still carries live = false from removeNode, so it is set back to the defaults
    // before it is filled.
    node = XmlNode{};
    node.name = nameSpan;
    node.text = textSpan;
    node.index = number;
    node.parent = parent;
    if (parent == 0) {
        rootIndex_ = number;
    } else {
        appendChild(mutableNode(parent), number);
    }
    return number;
}

// Unlinks the element from its parent, then frees it and its whole subtree. The numbers of other
// nodes do not change, but the freed ones can be handed out again by addNode.
void XmlNodeTable::removeNode(std::uint32_t number) {
    if (!exists(number)) {
        return;
    }
    const std::uint32_t parent = node(number).parent;
    if (parent != 0 && exists(parent)) {
        XmlNode& p = mutableNode(parent);
        auto* begin = childSlots_.data() + p.firstChild;
        auto* end = begin + p.childCount;
        if (auto* at = std::find(begin, end, number); at != end) {
            // Closes the gap and keeps the order: children 3, 5, 8 without 5 become 3, 8. The
            // block keeps its room, so the next appendChild can use the spare slot.
            std::copy(at + 1, end, at);
            --p.childCount;
        }
    }
    if (rootIndex_ == number) {
        rootIndex_ = 0;
    }
    // Depth-first without recursion: a deep document must not exhaust the stack.
    std::vector<std::uint32_t> pending{number};
    while (!pending.empty()) {
        const std::uint32_t current = pending.back();
        pending.pop_back();
        const auto kids = children(node(current));
        // The child numbers are copied before the node is reset, which would lose its block.
        // Pushing them in reverse makes the first child come off first: element 5 with childless
        // children 2 and 4 is freed as 5, 2, 4.
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
        XmlNode& gone = mutableNode(current);
        gone = XmlNode{};
        gone.live = false;
        freeIndices_.push_back(current);
    }
}

// store sets the span only on success, so a failed call keeps the old name. The replaced bytes
// stay in the store.
bool XmlNodeTable::setName(std::uint32_t number, std::string_view name) {
    return exists(number) && store(name, mutableNode(number).name);
}

// The new text must be GBK: store marks the span as not UTF-8, even in a document that was loaded
// as UTF-8.
bool XmlNodeTable::setText(std::uint32_t number, std::string_view text) {
    return exists(number) && store(text, mutableNode(number).text);
}

// Does not look for an existing attribute of that name; a duplicate goes after it, and lookups by
// name keep finding the earlier one.
bool XmlNodeTable::addAttribute(std::uint32_t number, std::string_view name,
                                std::string_view value) {
    XmlAttribute attribute;
    if (!exists(number) || !store(name, attribute.name) || !store(value, attribute.value)) {
        return false;
    }
    XmlNode& node = mutableNode(number);
    growBlock(attributes_, node.firstAttribute, node.attributeCount, node.attributeRoom);
    attributes_[node.firstAttribute + node.attributeCount] = attribute;
    ++node.attributeCount;
    return true;
}

// Removes the first attribute of that name only; a later duplicate then becomes the one that is
// found.
bool XmlNodeTable::removeAttribute(std::uint32_t number, std::string_view name) {
    if (!exists(number)) {
        return false;
    }
    XmlNode& node = mutableNode(number);
    const int at = findAttribute(node, name);
    if (at < 0) {
        return false;
    }
    auto* begin = attributes_.data() + node.firstAttribute;
    // The later attributes move down one place, so their order is kept and the freed slot stays in
    // the node's room.
    std::copy(begin + at + 1, begin + node.attributeCount, begin + at);
    --node.attributeCount;
    return true;
}

bool XmlNodeTable::renameAttribute(std::uint32_t number, std::string_view name,
                                   std::string_view newName) {
    if (!exists(number)) {
        return false;
    }
    // this-> is needed because the new variable node already hides the method node() in its own
    // initialiser.
    const XmlNode& node = this->node(number);
    const int at = findAttribute(node, name);
    return at >= 0 && store(newName, attributes_[node.firstAttribute + at].name);
}

bool XmlNodeTable::setAttributeValue(std::uint32_t number, std::string_view name,
                                     std::string_view value) {
    if (!exists(number)) {
        return false;
    }
    const XmlNode& node = this->node(number);
    const int at = findAttribute(node, name);
    return at >= 0 && store(value, attributes_[node.firstAttribute + at].value);
}

}  // namespace quill
