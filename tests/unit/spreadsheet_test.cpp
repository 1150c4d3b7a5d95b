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
    const std::string strings = zipMember(path, "xl/sharedStrings.xml");
    for (const char* text : {"宝贝名称", "宝贝价格", "宝贝地址", "连衣裙", "0099", "http://x/1"}) {
        EXPECT_NE(strings.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(strings.find(">1<"), std::string::npos) << "the id is not written";
    const std::string styles = zipMember(path, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"@\""), std::string::npos);
    const std::string sheet = zipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"C2\" s=\"1\" t=\"s\">"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<c r=\"A1\" s=\"1\" t=\"s\">"), std::string::npos) << sheet;
}

TEST(Spreadsheet, UnwritablePathFails) {
    test::TempFolder folder;
    EXPECT_FALSE(writeSpreadsheet(folder.file("missing/temp.xlsx"), {}));
}

}  // namespace
}  // namespace quill
