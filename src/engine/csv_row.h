#pragma once
// The Taobao Assistant import format: headers and rows of versions 4.X and 5.X.
//
// Rows are built with their final bytes. A value that stands between quotes has its quotes
// doubled; a value that stands without quotes gets them only when it holds a comma, a quote or
// a line break. For ordinary values the bytes are exactly the format's.

#include <string>
#include <string_view>

#include "engine/item_record.h"

namespace quill {

// The header lines of a version (4 or 5), ending in "\r\n".
const std::string& csvHeader(int version);

std::string csvRow4(const ItemRecord& record, std::string_view mallItemHost);
std::string csvRow5(const ItemRecord& record);

}  // namespace quill
