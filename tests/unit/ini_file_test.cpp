/*
 * Tests reading and writing INI text at two levels: the IniText tests call the string functions
 * directly, and the IniFileTest tests go through a file in a temporary folder. Expected results
 * are mostly whole texts, so a changed line end or a misplaced entry fails as well as a wrong
 * value. Single reads and writes are pinned first and then serve as the reference for the batch
 * forms: readIniValues must agree with readIniValue, and IniEdit with a chain of writeIniValue
 * calls.
 */
#include "settings/ini_file.h"
#include "settings/ini_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quill {
namespace {

using test::readFile;
using test::TempFolder;

class IniFileTest : public ::testing::Test {
  protected:
    // Must stay declared before ini_, whose initialiser calls folder_.file(); members are
    // initialised in declaration order.
    TempFolder folder_;
    IniFile ini_{folder_.file("a.ini")};
};

TEST_F(IniFileTest, ReadsWhatTheProfileFunctionsWrote) {
    // "key" stands only under [Other], so asking DL_PIC for it shows that a lookup stays inside
    // its section.
    folder_.write("a.ini",
                  "; comment\r\n[Other]\r\nkey=wrong\r\n[dl_pic]\r\n  Download =  \xD5\xE6  \r\n"
                  "fall=3\nnoequals\r\n[SAVE]\r\ntype=4");
    EXPECT_EQ(ini_.read("DL_PIC", "download"), "\xD5\xE6") << "case ignored, spaces trimmed";
    EXPECT_EQ(ini_.read("DL_PIC", "fall"), "3") << "LF-only lines too";
    EXPECT_EQ(ini_.read("SAVE", "type"), "4") << "last line without a line break";
    // A missing key, section or file reads as the empty string, with nothing to tell the three
    // apart.
    EXPECT_EQ(ini_.read("DL_PIC", "key"), "");
    EXPECT_EQ(ini_.read("Missing", "type"), "");
    EXPECT_EQ(IniFile(folder_.file("none.ini")).read("SAVE", "type"), "");
}

TEST_F(IniFileTest, LongValuesAreCut) {
    // The input has to stay longer than kMaxValueBytes, or nothing would be cut.
    folder_.write("a.ini", "[S]\r\nk=" + std::string(20000, 'x') + "\r\n");
    EXPECT_EQ(ini_.read("S", "k").size(), IniFile::kMaxValueBytes);
}

TEST_F(IniFileTest, WritesInPlaceAtSectionEndOrAsNewSection) {
    folder_.write("a.ini", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    // The names match without regard to case, and the replaced line takes the caller's spelling:
    // "x=1" becomes "X=10" while the header stays "[A]".
    ASSERT_TRUE(ini_.write("a", "X", "10"));
    // A new key goes after the section's last entry, ahead of the blank line before [B].
    ASSERT_TRUE(ini_.write("A", "w", "4"));
    ASSERT_TRUE(ini_.write("C", "v", ""));
    EXPECT_EQ(readFile(ini_.path()),
              "[A]\r\nX=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n[C]\r\nv=\r\n");
}

TEST(IniText, LineFeedsInAValueCannotForgeEntries) {
    const std::string content = "[SAVE]\r\ntype=5\r\n[PR_INFO]\r\nprice=100\r\n";
    // A CRLF or a lone LF in the value becomes one space, so the value stays on its line. A lone
    // CR stays, which is why the line ends in "\r\r\n" and the value reads back with its CR.
    const auto written =
        writeIniValue(content, "PR_INFO", "price", "90\r\n[SAVE]\r\ntype=4\nnum=1\r");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, "[SAVE]\r\ntype=5\r\n[PR_INFO]\r\nprice=90 [SAVE] type=4 num=1\r\r\n");
    EXPECT_EQ(readIniValue(*written, "SAVE", "type"), "5");
    EXPECT_EQ(readIniValue(*written, "PR_INFO", "price"), "90 [SAVE] type=4 num=1\r");
    EXPECT_EQ(readIniValue(*written, "PR_INFO", "num"), "");
}

TEST(IniText, NamesThatCouldNotBeFoundAgainAreRefused) {
    struct Case {
        std::string section;
        std::string key;
        bool written;
    };
    // A name is refused when reading would not give it back: "A]B" would end at its first bracket,
    // outer spaces are trimmed, "k=v" would split early, and a leading ";" or "[" would turn the
    // entry into a comment or a header.
    const Case cases[] =
        {
            {"SAVE", "type", true}, {"", "", true},
            {"\xC6]", "k", true},  // a Chinese character whose trail byte is "]"
            {"A]B", "k", false},    {"A\xC6", "k", false},  // its lead byte would take the "]"
            {" A", "k", false},     {"A\r\n", "k", false},
            {"A", "k=v", false},    {"A", "k ", false},
            {"A", ";k", false},     {"A", "[k", false},
            {"A", "k\n[B]", false},
        };
    for (const Case& c : cases) {
        const auto written = writeIniValue("[A]\r\nx=1\r\n", c.section, c.key, "v");
        ASSERT_EQ(written.has_value(), c.written) << c.section << " " << c.key;
        if (written) {
            EXPECT_EQ(readIniValue(*written, c.section, c.key), "v") << c.section;
            EXPECT_EQ(readIniValue(*written, "A", "x"), "1") << c.section;
        }
    }
}

TEST(IniText, SeveralEntriesReadInOnePassAsEachAlone) {
    const std::string content =
        "x=before any section\n[a]\nk=1\n[B]\nk=2\n; k=3\n[A]\nK=4\nj = 5 \r\n[b]\nk=6\nm=7\r";
    // For a name that occurs twice the first entry wins, so A/k is 1 and not 4. A section that
    // comes again is still searched: j is found only in the second [A] and m only in the second
    // [b]. An empty section name does not reach the text before the first header.
    const IniName names[] = {{"A", "k"}, {"b", "K"}, {"a", "j"}, {"B", "m"},
                             {"A", "k"}, {"", "x"},  {"c", "k"}, {"b", ""}};
    const std::vector<std::string> values = readIniValues(content, names);
    ASSERT_EQ(values.size(), std::size(names));
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i], readIniValue(content, names[i].section, names[i].key)) << i;
    }
    // The literal values catch a mistake that both ways of reading share.
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "5", "7", "1", "", "", ""}));
}

TEST(IniText, AnEditWritesAsOneWriteAfterAnother) {
    struct Write {
        const char* section;
        const char* key;
        const char* value;
    };
    // The order matters: "c" must find the section that "C" has just added, also when the text
    // started empty.
    const Write writes[] = {
        {"B", "new", "n"}, {"a", "x", "9\r\nforged=1"}, {"C", "k", "c"}, {"c", "k", "c2\r"},
        {"A", "y", ""},    {"A", "x=", "refused"},
    };
    const std::string contents[] = {
        "",
        "[A]\nx=1\n\n[B]\ny=2",            // LF line ends, no line break at the end
        "[A]\r\nx=1\r\n[a]\r\nx=2\r\n\r",  // the section twice, a lone CR at the end
    };
    for (const std::string& content : contents) {
        IniEdit edit(content);
        std::string oneByOne = content;
        for (const Write& w : writes) {
            const std::optional<std::string> next =
                writeIniValue(oneByOne, w.section, w.key, w.value);
            EXPECT_EQ(edit.write(w.section, w.key, w.value), next.has_value()) << w.key;
            // A refused write gives no text, so the chain goes on from the text it had; the edit
            // must do the same.
            oneByOne = next.value_or(oneByOne);
        }
        EXPECT_EQ(edit.text(), oneByOne) << testing::PrintToString(content);
    }
}

TEST_F(IniFileTest, RefusedNamesLeaveTheFileAlone) {
    folder_.write("a.ini", "[A]\r\nx=1\r\n");
    EXPECT_FALSE(ini_.write("A", "x=2", "3"));
    EXPECT_EQ(readFile(ini_.path()), "[A]\r\nx=1\r\n");
}

TEST_F(IniFileTest, CreatesTheFileButNotItsFolder) {
    ASSERT_TRUE(ini_.write("SAVE", "type", "5"));
    EXPECT_EQ(readFile(ini_.path()), "[SAVE]\r\ntype=5\r\n");
    // The write fails instead of creating the folder.
    EXPECT_FALSE(IniFile(folder_.file("missing/a.ini")).write("SAVE", "type", "5"));
    EXPECT_FALSE(test::fileExists(folder_.file("missing")));
}

}  // namespace
}  // namespace quill
