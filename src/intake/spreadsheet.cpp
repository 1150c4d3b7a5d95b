/*
 * Writes the list rows to an xlsx workbook through libxlsxwriter, converting the cells from GBK to
 * the UTF-8 the library expects.
 */
#include "intake/spreadsheet.h"

#include <xlsxwriter.h>

#include "common/gbk_text.h"
#include "common/native_path.h"

namespace quill {

std::string spreadsheetPath(const std::string& programFolder) {
    return programFolder + "/temp.xlsx";
}

bool writeSpreadsheet(const std::string& gbkPath, const std::vector<ItemListRow>& rows) {
    const std::string path = nativePath(gbkPath);
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins, so cells must be written in row
    // order, top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (workbook == nullptr) {
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    const char* headers[] = {"宝贝名称", "宝贝价格", "宝贝地址"};
    for (lxw_col_t col = 0; col < 3; ++col) {
        worksheet_write_string(sheet, 0, col, headers[col], text);
    }
    // Row 0 holds the headers, so the first list row lands in row 1.
    lxw_row_t line = 1;
    for (const ItemListRow& row : rows) {
        worksheet_write_string(sheet, line, 0, gbkToUtf8(row.name).c_str(), text);
        worksheet_write_string(sheet, line, 1, gbkToUtf8(row.price).c_str(), text);
        worksheet_write_string(sheet, line, 2, gbkToUtf8(row.address).c_str(), text);
        ++line;
    }
    // The file is put together on closing, so success is known only here; the call also frees the
    // workbook.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

}  // namespace quill
