#pragma once
// The text form of a document: the program's declaration and the root element, written without
// line breaks or escaping. A text holding "<" is wrapped as a CDATA section.

#include <string>

#include "web/xml_node_table.h"

namespace quill {

inline constexpr std::string_view kXmlDeclaration = R"(<?xml version="1.0" encoding="gb2312"?>)";

// GBK bytes; empty when the document has no root.
std::string xmlTextForm(const XmlNodeTable& table);

}  // namespace quill
