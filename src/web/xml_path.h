#pragma once
// Finding an element by a slash-separated path.
//
// The first step names the root: its exact name, "@1", or "@#" and a node number ("@#0" is the
// root). Each further step goes to the first child of that exact name, to the n-th child
// ("@" and n, from 1), or to any existing node ("@#" and its number). A step that finds nothing
// fails the whole path, as does the empty path.

#include <cstdint>
#include <string_view>

#include "web/xml_node_table.h"

namespace quill {

// The number of the element found, or 0.
std::uint32_t findXmlNode(const XmlNodeTable& table, std::string_view path);

}  // namespace quill
