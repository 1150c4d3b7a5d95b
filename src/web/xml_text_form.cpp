#include "web/xml_text_form.h"

#include <vector>

namespace quill {
namespace {

void writeStartTag(const XmlNodeTable& table, const XmlNode& node, std::string& out) {
    out.push_back('<');
    out.append(table.bytes(node.name));
    for (const XmlAttribute& attribute : table.attributes(node)) {
        out.push_back(' ');
        out.append(table.bytes(attribute.name));
        out.append("=\"");
        out.append(table.bytes(attribute.value));
        out.push_back('"');
    }
    out.push_back('>');
    // "<" is never the second byte of a GBK character, nor part of a UTF-8 one.
    if (table.bytes(node.text).find('<') != std::string_view::npos) {
        out.append("<![CDATA[");
        out.append(table.text(node.text));
        out.append("]]>");
    } else {
        out.append(table.text(node.text));
    }
}

}  // namespace

std::string xmlTextForm(const XmlNodeTable& table) {
    if (table.rootIndex() == 0) {
        return {};
    }
    std::string out(kXmlDeclaration);
    // An explicit stack of (element, next child position): depth costs heap, not call stack.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
    writeStartTag(table, table.node(table.rootIndex()), out);
    stack.emplace_back(table.rootIndex(), 0);
    while (!stack.empty()) {
        auto& [number, next] = stack.back();
        const XmlNode& node = table.node(number);
        if (next < node.childCount) {
            const std::uint32_t child = table.children(node)[next++];
            writeStartTag(table, table.node(child), out);
            stack.emplace_back(child, 0);
            continue;
        }
        out.append("</");
        out.append(table.bytes(node.name));
        out.push_back('>');
        stack.pop_back();
    }
    return out;
}

}  // namespace quill
