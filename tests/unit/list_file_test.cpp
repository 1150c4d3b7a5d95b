#include "intake/list_file.h"

#include <gtest/gtest.h>

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "intake/list_edit.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

const ItemListRow kDress{utf8ToGbk("连衣裙"), "99.00", "http://item.example/item.htm?id=1", "1"};
const ItemListRow kShirt{utf8ToGbk("衬衫"), "", "http://item.example/item.htm?id=2", "2"};

TEST(ListFile, ExportThenImportGivesTheSameRows) {
    test::TempFolder folder;
    const std::string path = folder.file("list.txt");
    ASSERT_TRUE(writeListFile(path, {kDress, kShirt}));
    EXPECT_EQ(test::readFile(path), kDress.name + "||1||99.00||" + kDress.address + "\r\n" +
                                        kShirt.name + "||2||||" + kShirt.address + "\r\n");
    const ListFileContent content = readListFile(path);
    EXPECT_EQ(content.rows, (std::vector<ItemListRow>{kDress, kShirt}));
    EXPECT_EQ(content.skippedLines, 0);
}

TEST(ListFile, OnlyLinesOfFourFieldsBecomeRows) {
    struct Case {
        std::string line;
        bool kept;
    };
    const Case cases[] = {
        {"a||1||2||http://x", true},
        {"a||1||2||http://x||", true},  // an empty text after the last "||" is not a field
        {"a||1||2||", false},           // three fields
        {"a||b||1||2||http://x", false},
        {"a||1||||http://x", true},
        {"a\x81||1||2||http://x", false},  // not valid GBK
    };
    for (const Case& c : cases) {
        const ListFileContent content = parseListFile(c.line + "\n");
        EXPECT_EQ(content.rows.size(), c.kept ? 1u : 0u) << c.line;
        EXPECT_EQ(content.skippedLines, c.kept ? 0 : 1) << c.line;
    }
}

TEST(ListFile, AcceptsLineEndsMarksAndAFinalLineWithoutBreak) {
    const ListFileContent lf = parseListFile("a||1||2||x\nb||3||4||y");
    ASSERT_EQ(lf.rows.size(), 2u);
    EXPECT_EQ(lf.rows[1].address, "y");
    EXPECT_EQ(parseListFile("a||1||2||x\r\n\r\n").rows[0].address, "x");
    EXPECT_EQ(parseListFile("a||1||2||x\r\n\r\n").skippedLines, 0) << "blank lines are not news";

    const ListFileContent utf8 = parseListFile("\xEF\xBB\xBF连衣裙||1||2||x\r\n");
    ASSERT_EQ(utf8.rows.size(), 1u);
    EXPECT_EQ(utf8.rows[0].name, utf8ToGbk("连衣裙"));
    const ListFileContent utf16 =
        parseListFile(std::string("\xFF\xFE"
                                  "a\0|\0|\0"
                                  "1\0|\0|\0"
                                  "2\0|\0|\0"
                                  "x\0",
                                  22));
    ASSERT_EQ(utf16.rows.size(), 1u);
    EXPECT_EQ(utf16.rows[0].address, "x");
}

TEST(ListFile, AWriteIntoAMissingFolderFails) {
    test::TempFolder folder;
    EXPECT_FALSE(writeListFile(folder.file("missing/list.txt"), {kDress}));
}

TEST(ListFile, ExportTrimsOnlyTheWholeTextsEnds) {
    ItemListRow spaced = kShirt;
    spaced.name = "  lead";
    EXPECT_EQ(listFileText({spaced, kDress}), "lead||2||||" + kShirt.address + "\r\n" +
                                                  kDress.name + "||1||99.00||" + kDress.address +
                                                  "\r\n");
}

TEST(ListEdit, DeleteRemovesTheFirstRowOfEachSelectedName) {
    ItemList list;
    list.appendAll({{"Same", "", "", "1"}, {"other", "", "", "2"}, {"SAME", "", "", "3"}});
    deleteSelected(list, {2});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.rowAt(0)->itemId, "2") << "the upper row of the same name goes";
    EXPECT_EQ(list.rowAt(1)->itemId, "3");
    deleteSelected(list, {});
    EXPECT_EQ(list.size(), 2u);
}

TEST(ListEdit, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* address;
        bool openable;
    };
    const Case cases[] = {
        {"http://item.taobao.com/item.htm?id=1", true},
        {"HTTPS://x.example/", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"http://", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOpenableAddress(c.address), c.openable) << c.address;
    }
}

}  // namespace
}  // namespace quill
