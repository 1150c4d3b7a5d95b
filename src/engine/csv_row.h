#pragma once
// The Taobao Assistant import format: headers and rows of versions 4.X and 5.X.
//
// Rows are built with their final bytes. A value that stands between quotes has its quotes
// doubled; a value that stands without quotes gets them only when it holds a comma, a quote or
// a line break. For ordinary values the bytes are exactly the format's.

#include <string>
#include <string_view>

#include "engine/item_record.h"
#include "settings/output_version.h"

namespace quill {

// The header lines of a version, ending in "\r\n".
const std::string& csvHeader(OutputVersion version);

std::string csvRow4(const ItemRecord& record, std::string_view mallItemHost);
std::string csvRow5(const ItemRecord& record);

}  // namespace quill
