#include "web/xml_document.h"

#include <climits>
#include <fstream>

#include "web/xml_path.h"
#include "web/xml_space.h"
#include "web/xml_text_form.h"

namespace quill {
namespace {

// Names that a path could not reach, or that would break the text form at once.
bool acceptableName(std::string_view name) {
    return !name.empty() && !isXmlSpace(name[0]) && name[0] != '@' && name[0] != '<';
}

int clampToInt(std::size_t n) {
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

}  // namespace

bool XmlDocument::newDocument(std::string_view rootName) {
    if (!acceptableName(rootName)) {
        return false;
    }
    table_.clear();
    return table_.addNode(0, rootName, {}) != 0;
}

bool XmlDocument::load(std::string_view bytes, XmlLoadOptions options) {
    return loader_.load(table_, bytes, options);
}

bool XmlDocument::saveToFile(const std::filesystem::path& file) const {
    const std::string bytes = textForm();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

void XmlDocument::clear() {
    table_.clear();
}

bool XmlDocument::rootName(std::string& name) const {
    if (table_.rootIndex() == 0) {
        return false;
    }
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
        return std::nullopt;
    }
    return table_.text(table_.attributes(node)[static_cast<std::size_t>(at)].value);
}

bool XmlDocument::addChild(std::string_view path, std::string_view name, std::string_view text) {
    const std::uint32_t parent = findXmlNode(table_, path);
    return parent != 0 && acceptableName(name) && table_.addNode(parent, name, text) != 0;
}

bool XmlDocument::addAttribute(std::string_view path, std::string_view name,
                               std::string_view value) {
    const std::uint32_t number = findXmlNode(table_, path);
    return number != 0 && table_.addAttribute(number, name, value);
}

bool XmlDocument::removeElement(std::string_view path) {
    const std::uint32_t number = findXmlNode(table_, path);
    if (number == 0) {
        return false;
    }
    table_.removeNode(number);
    return true;
}

bool XmlDocument::removeAttribute(std::string_view path, std::string_view name) {
    const std::uint32_t number = findXmlNode(table_, path);
    return number != 0 && table_.removeAttribute(number, name);
}

bool XmlDocument::renameAttribute(std::string_view path, std::string_view name,
                                  std::string_view newName) {
    const std::uint32_t number = findXmlNode(table_, path);
    return number != 0 && table_.renameAttribute(number, name, newName);
}

bool XmlDocument::setAttribute(std::string_view path, std::string_view name,
                               std::string_view value) {
    const std::uint32_t number = findXmlNode(table_, path);
    return number != 0 && table_.setAttributeValue(number, name, value);
}

bool XmlDocument::setName(std::string_view path, std::string_view name) {
    const std::uint32_t number = findXmlNode(table_, path);
    return number != 0 && acceptableName(name) && table_.setName(number, name);
}

bool XmlDocument::setText(std::string_view path, std::string_view text) {
    const std::uint32_t number = findXmlNode(table_, path);
    return number != 0 && table_.setText(number, text);
}

std::string XmlDocument::textForm() const {
    return xmlTextForm(table_);
}

}  // namespace quill
