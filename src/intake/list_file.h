#pragma once
// The item list file: one row per line, "name||itemId||price||address". A line that holds a
// bare item address alone is read as a row of that address and its id.
//
// Written as GBK with CR LF. Read in any of the encodings a user's editor may have saved it
// in: UTF-8 or UTF-16 (little or big endian) with a byte-order mark, UTF-8 without one when
// the bytes are valid UTF-8 and not plain ASCII, GBK otherwise.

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
// four fields make rows, each field without the spaces and tabs around it. Bytes that are not
// text (control characters other than line breaks and tabs) give no rows and no skipped lines.
ListFileContent parseListFile(std::string_view bytes);
// A missing file, a folder or a file that cannot be read is not readable.
ListFileContent readListFile(const std::string& gbkPath);

// The file's text for the rows, spaces at its two ends removed.
std::string listFileText(const std::vector<ItemListRow>& rows);
bool writeListFile(const std::string& gbkPath, const std::vector<ItemListRow>& rows);

enum class ListAppend {
    Done,        // the rows follow the file's bytes; a missing file was created
    Unreadable,  // the file exists but cannot be read (or is a folder); left as it was
    NotText,     // the file is not text in an encoding a list may use; left as it was
    Unwritable,  // the file or its folder cannot be written; the file keeps its bytes
};

// Adds the rows after the last line of the file, in the file's encoding and line-break style
// (a new file: GBK, CR LF), starting a new line first when the file does not end in one.
// Every byte of the file stays as it was. With no rows nothing is written: the outcome says
// whether rows could be added.
ListAppend appendListFile(const std::string& gbkPath, const std::vector<ItemListRow>& rows);

}  // namespace quill
