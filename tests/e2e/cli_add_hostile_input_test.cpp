// quillmor-cli add with awkward input: a list file in any of its encodings keeps every byte,
// hostile page texts give the rows of plain ones, and addresses with control bytes are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/gbk_text.h"
#include "intake/list_file.h"
#include "intake/row_text.h"
#include "support/cli_add_fixture.h"

namespace quill {
namespace {

// The GBK text in one of the encodings a list file may use.
enum class Form { Gbk, Utf8, Utf16Le };
// Turns GBK text into the bytes a list file of the given form would hold. It adds no byte order
// mark, so a UTF-16 case puts FF FE before its own text and the expected new row, converted here
// too, brings no second mark.
std::string inForm(Form form, const std::string& gbk) {
    if (form == Form::Gbk) {
        return gbk;
    }
    if (form == Form::Utf8) {
        return gbkToUtf8(gbk);
    }
    // Each code unit goes out low byte first: U+8863 becomes the bytes 63 88, and "|" becomes 7C
    // 00.
    std::string bytes;
    for (const char16_t c : gbkToUtf16(gbk)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

TEST_F(CliAdd, TheListKeepsEveryByteAndGetsTheRowInItsOwnEncoding) {
    const std::string address = "http://" + sandbox_.itemHost() + "/item.htm?id=41000000001";
    const std::string list = home_.file("kept.txt");
    // Runs the program on kept.txt, a list apart from the one the fixture's add() fills, so the
    // row taken from that other list can serve as the expected one.
    auto addTo = [&] {
        std::vector<std::string> arguments{"--home", home_.path(), "add", "--mode",
                                           "item",   "--list",     list,  address};
        // Root reads a file of mode 200 all the same: the program runs without that power.
        if (::geteuid() != 0) {
            return test::runProgram(QUILLMOR_CLI_BIN, arguments);
        }
        // The options and the program's path go in front, so the arguments already there become
        // that program's own. A root process gets capabilities back on exec only within the
        // bounding set, so taking these two out makes the file mode count.
        arguments.insert(arguments.begin(),
                         {"--bounding-set", "-dac_override,-dac_read_search", QUILLMOR_CLI_BIN});
        return test::runProgram("/usr/bin/setpriv", arguments);
    };
    ASSERT_EQ(add("item", address).exitStatus, 0);
    const auto added = rows();
    ASSERT_EQ(added.size(), 1u);
    const ItemListRow& item = added[0];
    // ASCII text has the same bytes in GBK and UTF-8, so with a plain name a row written in the
    // wrong one of the two would still compare equal.
    ASSERT_FALSE(isAscii(item.name)) << "the encoding of the row must show";
    // The row is put together in GBK, the form inForm() takes as its input, and without a line
    // break, because the break differs from case to case.
    const std::string row = item.name + "||" + item.itemId + "||" + item.price + "||" + address;

    struct Case {
        const char* what;
        std::optional<std::string> original;  // nothing: no file
        Form form = Form::Gbk;
        // The break expected after the new row, which follows the list's own: the UTF-8 case has
        // bare LF lines and expects LF.
        std::string lineBreak = "\r\n";
        // True where the original's last line has no break: the new row must then bring one in
        // front, or it would run on from that line.
        bool breakFirst = false;
        mode_t mode = 0644;
        int status = 0;
        const char* message = "";
    };
    // The binary case gives its length of 16 explicitly, because the literal holds NUL bytes and a
    // string built from the pointer alone would end at the first of them.
    const Case cases[] = {
        {"notes, 3 and 5 fields, a bare address",
         utf8ToGbk("# 春装 2024\r\n"
                   "连衣裙||1||99.00||http://item.example/item.htm?id=1\r\n"
                   "coat||2||9.50\r\n"
                   "\r\n"
                   "coat||2||9.50||http://item.example/item.htm?id=2||spare\r\n"
                   "http://item.example/item.htm?id=3\r\n"
                   "衬衫 || 4 || || http://item.example/item.htm?id=4\r\n"
                   "（备注）\r\n"
                   "coat||5||1.00||http://item.example/item.htm?id=5\r\n")},
        {"UTF-8 without a mark", "连衣裙||1||99.00||http://item.example/item.htm?id=1\n# 备注\n",
         Form::Utf8, "\n"},
        {"UTF-16 with a mark",
         "\xFF\xFE" + inForm(Form::Utf16Le, utf8ToGbk("衬衫||4||||http://item.example/4\r\n")),
         Form::Utf16Le},
        {"no line break at the end",
         utf8ToGbk("连衣裙||1||99.00||http://item.example/item.htm?id=1\r\n备注"), Form::Gbk,
         "\r\n", true},
        {"no file", std::nullopt},
        {"a file that cannot be read", "coat||2||9.50||http://item.example/item.htm?id=2\r\n",
         Form::Gbk, "\r\n", false, 0200, 66, "无法读取宝贝列表文件"},
        {"a binary file", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Form::Gbk, "\r\n",
         false, 0644, 66, "宝贝列表中没有宝贝"},
    };
    for (const Case& c : cases) {
        // Removing the file first drops the previous case's bytes and mode, and leaves the case
        // without an original with no file at all.
        std::filesystem::remove(list);
        if (c.original) {
            home_.write("kept.txt", *c.original);
            ASSERT_EQ(::chmod(list.c_str(), c.mode), 0);
        }
        const auto result = addTo();
        EXPECT_EQ(result.exitStatus, c.status) << c.what << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << "\n" << result.err;
        if (c.original) {
            struct stat info {};
            // The mode is compared before the chmod below, which opens the file so that the test
            // itself can read a list of mode 0200. The mask 07777 drops the file type bits that
            // st_mode also carries.
            ASSERT_EQ(::stat(list.c_str(), &info), 0) << c.what;
            EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
            ::chmod(list.c_str(), 0644);
        }
        const std::string bytes = test::readFile(list);
        const std::string original = c.original.value_or("");
        // A refused add must leave the list as it was, byte for byte.
        if (c.status != 0) {
            EXPECT_EQ(bytes, original) << c.what;
            continue;
        }
        // The original is compared as raw bytes and only the added part is converted. For the list
        // without a final break that part is CR LF, row, CR LF; for the UTF-8 list it is the row
        // and LF.
        const std::string expected =
            original + inForm(c.form, (c.breakFirst ? c.lineBreak : "") + row + c.lineBreak);
        EXPECT_EQ(bytes, expected) << c.what;
    }
}

// Adds each address twice, first with plain pages and then with hostile ones, and compares the two
// lists row by row. The list is removed before both adds, since an item already listed would not
// be added again.
TEST_F(CliAdd, HostilePagesGiveTheRowsOfPlainOnes) {
    struct Case {
        const char* what;
        std::string mode;
        std::string address;
        bool refused;  // with hostile pages
    };
    const std::string item = "/item.htm?id=41000000001";
    const Case cases[] = {
        {"item page: CR LF inside the title, a bar at its end", "item",
         "http://" + sandbox_.itemHost() + item, false},
        {"mall item page: an id holding CR LF and the separator", "item",
         "http://" + sandbox_.mallItemHost() + item, true},
        {"shop, 普通", "shop", sandbox_.shop("putong"), false},
        {"shop, 旺铺", "shop", sandbox_.shop("wangpu"), false},
        {"shop, 店铺街", "shop", sandbox_.shop("dianpujie"), false},
        {"category", "list", sandbox_.shop("putong") + "category-700001001.htm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sandbox_.setFaults("hostile_names=0"));
        std::filesystem::remove(home_.file("list.txt"));
        ASSERT_EQ(add(c.mode, c.address).exitStatus, 0);
        // Rows sorted by item id, so that the same index in both lists means the same item
        // whatever order the rows were added in.
        const auto plain = rowsById();
        ASSERT_FALSE(plain.empty());

        ASSERT_TRUE(sandbox_.setFaults("hostile_names=1"));
        std::filesystem::remove(home_.file("list.txt"));
        const auto result = add(c.mode, c.address);
        if (c.refused) {
            EXPECT_EQ(result.exitStatus, 65);
            EXPECT_NE(result.out.find("  地址输入不正确，未识别到宝贝！"), std::string::npos);
            EXPECT_TRUE(rows().empty());
            continue;
        }
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const auto hostile = rowsById();
        // No skipped line means that each line of the file still parses: a line break left inside
        // a name would have cut its row in two.
        EXPECT_EQ(readListFile(home_.file("list.txt")).skippedLines, 0);
        // This must stop the case on a difference, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(hostile.size(), plain.size()) << "no row added, split or lost";
        for (std::size_t i = 0; i < hostile.size(); ++i) {
            EXPECT_TRUE(isItemId(hostile[i].itemId)) << hostile[i].itemId;
            // The walks' names end in "||999" CR on hostile pages: the bars and the CR go.
            const std::string name = c.mode == "item" ? plain[i].name : plain[i].name + "999";
            EXPECT_EQ(hostile[i].itemId, plain[i].itemId);
            EXPECT_EQ(hostile[i].name, name) << plain[i].itemId;
            EXPECT_EQ(hostile[i].price, plain[i].price) << plain[i].itemId;
            EXPECT_EQ(hostile[i].address, plain[i].address);
        }
    }
}

TEST_F(CliAdd, AddressesWithControlBytesAreRefusedBeforeAnyRequest) {
    struct Case {
        std::string mode;
        std::string address;
        const char* line;
    };
    const std::string item = "http://" + sandbox_.itemHost() + "/item.htm?id=41000000001";
    const std::string shop = sandbox_.shop("putong");
    // The control bytes stand at the end of an address or in front of further text. 7F is here
    // because it lies above the printable characters, where a test for bytes below 20 hex would
    // not find it.
    const Case cases[] = {
        {"item", item + "\r\n", "  地址输入不正确，未识别到宝贝！"},
        {"item", item + "\r\nX-Injected: 1", "  地址输入不正确，未识别到宝贝！"},
        {"shop", shop + "\n", "  店铺地址输入不正确，未识别到宝贝！"},
        {"shop", shop + "index.htm\t", "  店铺地址输入不正确，未识别到宝贝！"},
        {"list", shop + "category-700001001.htm\x7F", "  分类地址输入不正确，未识别到宝贝！"},
        {"list", shop + "search.htm?search=y&scid=700001001&\r",
         "  分类地址输入不正确，未识别到宝贝！"},
    };
    // The listed id ends in 2 and the item address asks for the one ending in 1, so an accepted
    // address could not pass unnoticed as an item already listed.
    const std::string before = "old||41000000002||1.00||" + item + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        home_.write("list.txt", before);
        // The count starts again for each case, so the total of 0 read below speaks for this add
        // alone.
        ASSERT_TRUE(sandbox_.setFaults("reset_counts=1"));
        const auto result = add(c.mode, c.address);
        EXPECT_EQ(result.exitStatus, 65);
        EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
        EXPECT_EQ(test::readFile(home_.file("list.txt")), before);
        EXPECT_EQ(sandbox_.controlValue("requests.total"), "0");
    }
}

}  // namespace
}  // namespace quill
