/*
 * Answers questions about a parsed XML tree kept in one node table. load hands the table to the
 * loader, which fills it or leaves it empty. The path queries turn a path into a node number
 * through findXmlNode, where 0 means nothing was found, and then copy names, texts or counts out
 * of the table. Results own their bytes, so they outlive a later load or clear.
 */
#include "web/xml_document.h"

#include <climits>

#include "web/xml_path.h"
#include "web/xml_text_form.h"

namespace quill {
namespace {

// Table counts are 32-bit unsigned, so a value above INT_MAX is capped instead of turning
// negative.
int clampToInt(std::size_t n) {
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

}  // namespace

bool XmlDocument::load(std::string_view bytes, XmlLoadOptions options) {
    return loader_.load(table_, bytes, options);
}

void XmlDocument::clear() {
    table_.clear();
}

bool XmlDocument::rootName(std::string& name) const {
    if (table_.rootIndex() == 0) {
        return false;
    }
    // Tag names are held as GBK already, so the raw bytes are the result; on the false return
    // above, name keeps its old value.
    name = table_.bytes(table_.node(table_.rootIndex()).name);
    return true;
}

std::string XmlDocument::rootName() const {
    std::string name;
    rootName(name);
    return name;
}

bool XmlDocument::childCount(std::string_view path, int& count) const {
    bool found = false;
    const int n = childCountAt(path, &found);
    if (found) {
        // count is written only on success, so the caller's value survives a path that finds
        // nothing.
        count = n;
    }
    return found;
}

int XmlDocument::childCountAt(std::string_view path, bool* found) const {
    const std::uint32_t number = findXmlNode(table_, path);
    if (found) {
        *found = number != 0;
    }
    return number == 0 ? 0 : clampToInt(table_.node(number).childCount);
}

std::vector<std::string> XmlDocument::childNamesAt(std::string_view path) const {
    // An empty list means either a path without a match or an element without children.
    std::vector<std::string> names;
    if (const std::uint32_t number = findXmlNode(table_, path); number != 0) {
        for (const std::uint32_t child : table_.children(table_.node(number))) {
            names.emplace_back(table_.bytes(table_.node(child).name));
        }
    }
    return names;
}

std::string XmlDocument::textAt(std::string_view path) const {
    const std::uint32_t number = findXmlNode(table_, path);
    return number == 0 ? std::string() : table_.text(table_.node(number).text);
}

int XmlDocument::attributeCountAt(std::string_view path, bool* found) const {
    const std::uint32_t number = findXmlNode(table_, path);
    if (found) {
        *found = number != 0;
    }
    return number == 0 ? 0 : clampToInt(table_.node(number).attributeCount);
}

std::vector<std::string> XmlDocument::attributeNamesAt(std::string_view path) const {
    std::vector<std::string> names;
    if (const std::uint32_t number = findXmlNode(table_, path); number != 0) {
        for (const XmlAttribute& attribute : table_.attributes(table_.node(number))) {
            names.emplace_back(table_.bytes(attribute.name));
        }
    }
    return names;
}

std::optional<std::string> XmlDocument::attributeAt(std::string_view path,
                                                    std::string_view name) const {
    const std::uint32_t number = findXmlNode(table_, path);
    if (number == 0) {
        return std::nullopt;
    }
    const XmlNode& node = table_.node(number);
    const int at = table_.findAttribute(node, name);
    if (at < 0) {
        // An absent attribute gives nullopt, while a present one with an empty value gives an
        // empty string.
        return std::nullopt;
    }
    // at counts within this node's own attribute block, not within the table's shared array.
    return table_.text(table_.attributes(node)[static_cast<std::size_t>(at)].value);
}

std::string XmlDocument::textForm() const {
    return xmlTextForm(table_);
}

}  // namespace quill
