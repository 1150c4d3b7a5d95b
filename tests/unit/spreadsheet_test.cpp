/*
 * Writes a workbook with writeSpreadsheet and reads its XML back through the unzip command, so the
 * cells are checked as stored and not as some reader shows them. Rows go in as GBK and come out as
 * UTF-8.
 */
#include "intake/spreadsheet.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "common/gbk_text.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

// One member of the workbook's zip container, as text.
std::string zipMember(const std::string& zip, const std::string& member) {
    std::string command = "unzip -p '" + zip + "' '" + member + "'";
    std::string out;
    // When the pipe cannot be opened the result is an empty string, which the searches for cells
    // then report as missing.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return out;
}

TEST(Spreadsheet, HeaderAndRowsAsTextCells) {
    test::TempFolder folder;
    const std::string path = spreadsheetPath(folder.path());
    ASSERT_TRUE(writeSpreadsheet(path, {{utf8ToGbk("连衣裙"), "0099", "http://x/1", "1"}}));
    // Rows are streamed, so the cells carry their strings inline.
    const std::string sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    const char* cells[][2] = {{"A1", "宝贝名称"}, {"B1", "宝贝价格"}, {"C1", "宝贝地址"},
                              {"A2", "连衣裙"},   {"B2", "0099"},     {"C2", "http://x/1"}};
    // The inlineStr type keeps 0099 as text; stored as a number it would lose its leading zeros.
    for (const auto& [cell, text] : cells) {
        EXPECT_NE(sheet.find("<c r=\"" + std::string(cell) + "\" s=\"1\" t=\"inlineStr\"><is><t>" +
                             text + "</t></is></c>"),
                  std::string::npos)
            << cell;
    }
    EXPECT_EQ(sheet.find("D2"), std::string::npos) << "the id is not written";
    EXPECT_NE(zipMember(path, "xl/styles.xml").find("formatCode=\"@\""), std::string::npos);
}

TEST(Spreadsheet, UnwritablePathFails) {
    test::TempFolder folder;
    // The folder named missing is not created first, so the file cannot be opened.
    EXPECT_FALSE(writeSpreadsheet(folder.file("missing/temp.xlsx"), {}));
}

}  // namespace
}  // namespace quill
