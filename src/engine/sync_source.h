#pragma once
// What a sync keeps of an item's gateway answer, and its line in the sync's journal.

#include <optional>
#include <string>
#include <string_view>

#include "engine/sync_row.h"
#include "web/xml_document.h"

namespace quill {

// The item as the answer in the document gives it; off sale unless approve_status is onsale.
SourceItem sourceItemOf(const XmlDocument& xml);

// One line without its LF: the item id, a digest and the fields, with \ TAB CR LF escaped.
std::string sourceLine(std::string_view itemId, const SourceItem& item);
// The item of a whole, unchanged line; its id goes to itemId. None for anything else.
std::optional<SourceItem> sourceFromLine(std::string_view line, std::string& itemId);

}  // namespace quill
