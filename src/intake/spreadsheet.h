#pragma once
// The list as a spreadsheet file: "宝贝名称", "宝贝价格", "宝贝地址" and one row per list row,
// every cell formatted as text.

#include <string>
#include <vector>

#include "common/item_list.h"

namespace quill {

// "temp.xlsx" in the program's folder (GBK path).
std::string spreadsheetPath(const std::string& programFolder);

// Writes the workbook; rows are streamed, so long lists take little memory. False when the
// file could not be written.
bool writeSpreadsheet(const std::string& gbkPath, const std::vector<ItemListRow>& rows);

}  // namespace quill
