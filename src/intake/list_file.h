#pragma once
// The item list file: one row per line, "name||itemId||price||address", GBK.

#include <string>
#include <vector>

#include "common/item_list.h"

namespace quill {

struct ListFileContent {
    std::vector<ItemListRow> rows;
    int skippedLines = 0;  // non-empty lines that were not four fields of valid text
    bool readable = true;
};

// Splits a list text into rows. Lines end in LF, with or without CR; only lines of exactly
// four fields make rows. A UTF-8 or UTF-16 byte-order mark marks a file in that encoding.
ListFileContent parseListFile(std::string_view bytes);
ListFileContent readListFile(const std::string& gbkPath);

// The file's text for the rows, spaces at its two ends removed.
std::string listFileText(const std::vector<ItemListRow>& rows);
bool writeListFile(const std::string& gbkPath, const std::vector<ItemListRow>& rows);

}  // namespace quill
