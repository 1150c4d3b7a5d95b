#pragma once
// XmlDocument: the program's own small XML reader, for gateway answers and the credential list.
//
// Not a conforming parser: it splits the input at "<", keeps the attributes and the leading
// text of each element, sets CDATA sections aside, decodes no entity references and accepts no
// text after a child element's end tag. Input declared UTF-8 comes out as GBK; every text in
// and out is GBK. Elements are found by slash-separated paths (web/xml_path.h), for instance
// "item_get_response/item/skus/@2/price" or "@1/msg".
//
// Failures are quiet: a failed load leaves the document empty, and a path that finds nothing
// gives the empty text, 0 or nothing. One document belongs to one thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/xml_loader.h"
#include "web/xml_node_table.h"

namespace quill {

class XmlDocument {
  public:
    // Copies are deep: the copy shares nothing with the original.

    // Replaces the content; true when the whole input was parsed, else the document is empty.
    bool load(std::string_view bytes, XmlLoadOptions options = {});
    void clear();

    bool rootName(std::string& name) const;  // false for an empty document
    std::string rootName() const;            // empty for an empty document
    bool childCount(std::string_view path, int& count) const;
    int childCountAt(std::string_view path, bool* found = nullptr) const;  // 0 when not found
    std::vector<std::string> childNamesAt(std::string_view path) const;
    std::string textAt(std::string_view path) const;  // "" when not found
    int attributeCountAt(std::string_view path, bool* found = nullptr) const;
    std::vector<std::string> attributeNamesAt(std::string_view path) const;
    // The value of the first attribute of that exact name.
    std::optional<std::string> attributeAt(std::string_view path, std::string_view name) const;

    // The declaration <?xml version="1.0" encoding="gb2312"?> and the root element, as GBK
    // bytes; empty for an empty document.
    std::string textForm() const;

    const XmlNodeTable& nodeTable() const { return table_; }

  private:
    XmlNodeTable table_;
    XmlLoader loader_;
};

}  // namespace quill
