/*
 * Checks how text taken from a page becomes the cells of a list row. Page text goes through
 * rowCellText, and the row built from it is written as list file text and parsed back, which must
 * give the same row. pageRow applies the cleaning to a whole row, but refuses a bad id instead of
 * cleaning it.
 */
#include "intake/row_text.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "intake/list_file.h"

namespace quill {
namespace {

// A row written to the list file and read back.
std::vector<ItemListRow> throughListFile(const ItemListRow& row) {
    return parseListFile(listFileText({row})).rows;
}

TEST(RowText, CellsLoseWhatWouldBreakTheirListLine) {
    struct Case {
        const char* what;
        std::string page;
        std::string cell;
    };
    // In "x\x81\r\xB0|" the \x81 has no valid second byte, so it goes along with the control byte,
    // while \xB0| is one whole character and keeps its bar. The literals are split after \x7F and
    // \x1F because a hex escape would also swallow the D or E that follows.
    const Case cases[] = {
        {"plain text stays", utf8ToGbk("Dress - 连衣裙 12.00"), utf8ToGbk("Dress - 连衣裙 12.00")},
        {"a title ending in a bar", utf8ToGbk("连衣裙-淘宝网|"), utf8ToGbk("连衣裙-淘宝网")},
        {"the separator inside", "A||B|||C", "ABC"},
        {"line breaks, tab, DEL and other controls",
         "A\r\nB\tC\x7F"
         "D\x01\x1F"
         "E",
         "ABCDE"},
        {"a character whose second byte is a bar stays", "x\x81|y", "x\x81|y"},
        {"half a character at the end would join the separator", "x\x81", "x"},
        {"half a character before a control byte", "x\x81\r\xB0|", "x\xB0|"},
        {"a byte outside GBK", "x\xFFy", "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cell = rowCellText(c.page);
        EXPECT_EQ(cell, c.cell);
        // The cell ends three of the fields, so its last byte meets whatever the list format
        // writes next.
        const ItemListRow row{cell, cell, "http://item.example/item.htm?id=7" + cell, "7"};
        EXPECT_EQ(throughListFile(row), std::vector<ItemListRow>{row});
    }
}

TEST(RowText, OnlyDigitsMakeAnId) {
    struct Case {
        std::string id;
        bool taken;
    };
    // Stripping an id could name another item: "1\r||999" would become 1999.
    const Case cases[] = {
        {"41000000001", true},
        {"0", true},
        {"", false},
        {"|900000001", false},
        {"1\r\nNAME||999", false},
        {"1\r||999", false},
        {" 42", false},
        {"42&spm=a1z10", false},
        {"-1", false},
        {utf8ToGbk("４２"), false},  // full-width digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto row = pageRow("name", "1.00", "http://item.example/item.htm?id=1", c.id);
        ASSERT_EQ(row.has_value(), c.taken);
        if (row) {
            EXPECT_EQ(row->itemId, c.id);
        }
    }
}

TEST(RowText, PageRowCleansEveryCell) {
    const auto row =
        pageRow(utf8ToGbk("连衣裙\r\n-淘宝网|"), "12.00|", "http://x/item.htm?id=5||", "5");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(*row,
              (ItemListRow{utf8ToGbk("连衣裙-淘宝网"), "12.00", "http://x/item.htm?id=5", "5"}));
}

}  // namespace
}  // namespace quill
