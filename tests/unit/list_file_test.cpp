/*
 * Checks that an item list written as text reads back as the same rows, and that text from
 * elsewhere becomes rows line by line, with unfit lines counted as skipped. A line holds name, id,
 * price and address separated by "||", while ItemListRow is filled as name, price, address, id, so
 * the two orders must not be confused. The encoding table sends the same bytes through
 * parseListFile and, by way of a temporary folder, through readListFile, and both must agree. The
 * last tests cover deleting selected rows from an ItemList and deciding which addresses may be
 * opened.
 */
#include "intake/list_file.h"

#include <gtest/gtest.h>

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "intake/list_edit.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

using namespace std::string_literals;

// Names are GBK, the encoding rows hold whatever the file used. kShirt has no price, which shows
// up in a line as four bars in a row.
const ItemListRow kDress{utf8ToGbk("连衣裙"), "99.00", "http://item.example/item.htm?id=1", "1"};
const ItemListRow kShirt{utf8ToGbk("衬衫"), "", "http://item.example/item.htm?id=2", "2"};

TEST(ListFile, ExportThenImportGivesTheSameRows) {
    test::TempFolder folder;
    const std::string path = folder.file("list.txt");
    ASSERT_TRUE(writeListFile(path, {kDress, kShirt}));
    // Compares exact bytes: CRLF after every row, the last included, and an empty price keeping
    // its place between the separators.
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
    // A line is taken whole or skipped whole, so the two counts always add up to one here.
    for (const Case& c : cases) {
        const ListFileContent content = parseListFile(c.line + "\n");
        EXPECT_EQ(content.rows.size(), c.kept ? 1u : 0u) << c.line;
        EXPECT_EQ(content.skippedLines, c.kept ? 0 : 1) << c.line;
    }
}

TEST(ListFile, AcceptsLineEndsMarksAndAFinalLineWithoutBreak) {
    // Bare LF ends the first line, and the second has no break at all, yet both count.
    const ListFileContent lf = parseListFile("a||1||2||x\nb||3||4||y");
    ASSERT_EQ(lf.rows.size(), 2u);
    EXPECT_EQ(lf.rows[1].address, "y");
    EXPECT_EQ(parseListFile("a||1||2||x\r\n\r\n").rows[0].address, "x");
    EXPECT_EQ(parseListFile("a||1||2||x\r\n\r\n").skippedLines, 0) << "blank lines are not news";

    // The three mark bytes must not become part of the first name, which is then converted to GBK.
    const ListFileContent utf8 = parseListFile("\xEF\xBB\xBF连衣裙||1||2||x\r\n");
    ASSERT_EQ(utf8.rows.size(), 1u);
    EXPECT_EQ(utf8.rows[0].name, utf8ToGbk("连衣裙"));
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end: 2 bytes of mark and 10 characters of 2 bytes make 22.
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

// The bytes of a UTF-16 text with its byte-order mark.
std::string utf16File(std::u16string_view text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : text) {
        // For 'a', 0x0061, the bytes are 61 00 in little-endian order and 00 61 in big-endian.
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

TEST(ListFile, EncodingsSpacingAndMalformedLinesReadTheSameFromTextAndFile) {
    const ItemListRow coat{"coat", "9.50", "http://item.example/item.htm?id=2", "2"};
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<ItemListRow> rows;
        int skipped;
    };
    // A character GBK lacks becomes "?" and the row is kept. Of the six bare addresses two are
    // kept, with ids 3 and 45; a letter after the id, `sid` in place of `id`, text behind the
    // address and a missing scheme each cost a line. The bytes A1 A1 are GBK's full-width space
    // and are trimmed like blanks. The binary content ends in a line of four fields, yet gives
    // neither a row nor a skipped line.
    const Case cases[] = {
        {"GBK", kDress.name + "||1||99.00||" + kDress.address + "\r\n", {kDress}, 0},
        {"UTF-8 without a mark",
         "连衣裙||1||99.00||http://item.example/item.htm?id=1\n"
         "衬衫||2||||http://item.example/item.htm?id=2\n",
         {kDress, kShirt},
         0},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF连衣裙||1||99.00||http://item.example/item.htm?id=1\r\n",
         {kDress},
         0},
        {"UTF-16 LE",
         utf16File(u"连衣裙||1||99.00||http://item.example/item.htm?id=1\r\n", true),
         {kDress},
         0},
        {"UTF-16 BE",
         utf16File(u"衬衫||2||||http://item.example/item.htm?id=2", false),
         {kShirt},
         0},
        {"ASCII", "coat||2||9.50||http://item.example/item.htm?id=2", {coat}, 0},
        {"a character GBK lacks",
         "\xF0\x9F\x98\x80||2||9.50||http://item.example/item.htm?id=2",
         {{"?", "9.50", coat.address, "2"}},
         0},
        {"notes, 3 and 5 fields",
         "# spring list\r\n"
         "coat||2||9.50\r\n"
         "coat||2||9.50||http://item.example/item.htm?id=2\r\n"
         "coat||2||9.50||http://item.example/item.htm?id=2||x\r\n",
         {coat},
         3},
        {"bare item addresses, one a line",
         "http://item.example/item.htm?id=3\r\n"
         " https://detail.example/item.htm?spm=a1z&id=45&sku=1#d \n"
         "http://item.example/item.htm?id=4x\r\n"
         "http://item.example/item.htm?sid=5\r\n"
         "http://item.example/item.htm?id=6 Dress\r\n"
         "item.example/item.htm?id=7\r\n",
         {{"", "", "http://item.example/item.htm?id=3", "3"},
          {"", "", "https://detail.example/item.htm?spm=a1z&id=45&sku=1#d", "45"}},
         4},
        {"spaces and tabs around the separators",
         " coat || 2 ||\t9.50\t|| http://item.example/item.htm?id=2 \r\n" + kDress.name +
             "\xA1\xA1||1||99.00||\xA1\xA1" + kDress.address + "\r\n",
         {coat, kDress},
         0},
        {"binary", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\ncoat||2||9.50||x\n"s, {}, 0},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const ListFileContent parsed = parseListFile(c.bytes);
        EXPECT_EQ(parsed.rows, c.rows) << c.what;
        EXPECT_EQ(parsed.skippedLines, c.skipped) << c.what;
        folder.write("list.txt", c.bytes);
        const ListFileContent read = readListFile(folder.file("list.txt"));
        // Readable says only that the file could be read; it holds for the binary case too, which
        // has no rows. A missing file and a folder are the ones that fail it.
        EXPECT_TRUE(read.readable) << c.what;
        EXPECT_EQ(read.rows, c.rows) << c.what;
        EXPECT_EQ(read.skippedLines, c.skipped) << c.what;
    }
    EXPECT_FALSE(readListFile(folder.file("missing.txt")).readable);
    EXPECT_FALSE(readListFile(folder.path()).readable) << "a folder";
}

TEST(ListFile, AWriteIntoAMissingFolderFails) {
    test::TempFolder folder;
    // The missing folder is not created on the way; the write reports failure.
    EXPECT_FALSE(writeListFile(folder.file("missing/list.txt"), {kDress}));
}

TEST(ListFile, ExportTrimsOnlyTheWholeTextsEnds) {
    // These blanks open the whole text, which is why they go, while the line break at its end
    // stays.
    ItemListRow spaced = kShirt;
    spaced.name = "  lead";
    EXPECT_EQ(listFileText({spaced, kDress}), "lead||2||||" + kShirt.address + "\r\n" +
                                                  kDress.name + "||1||99.00||" + kDress.address +
                                                  "\r\n");
}

TEST(ListEdit, DeleteRemovesExactlyTheSelectedRows) {
    ItemList list;
    list.appendAll({{"Same", "", "", "1"},
                    {"other", "", "", "2"},
                    {"Same", "", "", "3"},
                    {"last", "", "", "4"}});
    // Positions mean the list as it was before the call. Removing 0 first would shift id 3 to
    // position 1 and make position 2 hit "last"; removing position 2 twice would also take "last".
    deleteSelected(list, {2, 0, 2});  // unordered, one position twice
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.rowAt(0)->itemId, "2");
    EXPECT_EQ(list.rowAt(1)->itemId, "4");
    deleteSelected(list, {});
    // Position 7 lies beyond the two rows left, and is passed over.
    deleteSelected(list, {7});  // gone meanwhile: nothing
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
