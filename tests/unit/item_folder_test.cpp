// Item folder names: made from page text, they must be names Windows takes, and two titles
// cleaned alike must not share one.

#include "engine/item_folder.h"

#include <gtest/gtest.h>

#include <set>

#include "common/gbk_text.h"
#include "common/portable_name.h"

namespace quill {
namespace {

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

TEST(ItemFolderName, TitlesBecomeNamesWindowsTakes) {
    struct Case {
        std::string title;  // UTF-8
        std::string folder;
    };
    const Case cases[] = {
        {"Short. title/x", "Short titlex"},  // "/", "\\" and "." go, as before
        {"连衣裙 2013新款", "连衣裙 2013新款"},
        // A name Windows refuses is cleaned and gets the id, which keeps it apart from a title
        // that was clean already.
        {"a<b>c:d\"e|f?g*h\\i", "abcdefghi_41000000001"},
        {"tab\there\x01"
         "bell",
         "tabherebell_41000000001"},
        {"trailing   ", "trailing_41000000001"},
        {"dots then spaces. . .", "dots then spaces_41000000001"},
        // What a reader of the references would change: references decoded, then "#", "%",
        // "&" and ";" dropped, with the id.
        {"AB C D&lt;E&gt;F G", "AB C DEF G_41000000001"},
        {"T恤 & 短裤 #1 100%", "T恤  短裤 1 100_41000000001"},
        {"100%纯棉", "100纯棉_41000000001"},
        {"a&amp;b;", "ab_41000000001"},
        {"&#26524;汁", "果汁"},  // decoded to a character a name takes: no id needed
        {"CON", "CON_41000000001"},
        {"nul", "nul_41000000001"},
        {"Com7 ", "Com7_41000000001"},
        {"CON_", "CON_"},
        {"LPT0", "LPT0_41000000001"},
        {"com0", "com0_41000000001"},
        {"CONIN$", "CONIN$_41000000001"},
        {"conout$ ", "conout$_41000000001"},
        {"COM¹", "COM_41000000001"},  // GBK has no "¹": it goes like any "?"
        {"CONIN", "CONIN"},
        {"CONSOLE", "CONSOLE"},
        {"???", "41000000001"},  // nothing left: the id
        {"", "41000000001"},
        // "乗" and "億" end in the bytes "\\" and "|", which stay inside their characters.
        {"乗億", "乗億"},
        {repeated("a", 100), repeated("a", 100)},
        {repeated("a", 101), repeated("a", 88) + "_41000000001"},
        // 300 Chinese characters: 62 of them and the id are 198 bytes of UTF-8.
        {repeated("长", 300), repeated("长", 62) + "_41000000001"},
    };
    for (const Case& c : cases) {
        const std::string folder = gbkToUtf8(itemFolderName(utf8ToGbk(c.title), "41000000001"));
        EXPECT_EQ(folder, c.folder) << c.title;
        EXPECT_LE(folder.size(), kItemFolderUtf8Bytes) << c.title;
    }
}

TEST(ItemFolderName, UnrecognisedPictureTypesLoseTheirColon) {
    // The type of a picture no signature matches ends in "特征码:" and the bytes' hex.
    EXPECT_EQ(gbkToUtf8(portableName(utf8ToGbk("0123.你杯具了 无法识别 特征码:3C68"))),
              "0123.你杯具了 无法识别 特征码3C68");
}

// Windows takes the part before the first dot, spaces at its end dropped, for the device.
TEST(ItemFolderName, DeviceNamesWithAnExtensionAreMarkedBeforeIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"CON.jpg", "CON_.jpg"},         {"CON .jpg", "CON _.jpg"},
        {"lpt0.tar.gz", "lpt0_.tar.gz"}, {"CONOUT$.x", "CONOUT$_.x"},
        {"CONSOLE.jpg", "CONSOLE.jpg"},  {"a.CON", "a.CON"},
    };
    for (const auto& [name, portable] : cases) {
        EXPECT_EQ(gbkToUtf8(portableName(utf8ToGbk(name))), portable) << name;
    }
}

TEST(ItemFolderName, TitlesCleanedAlikeKeepTheirOwnFolders) {
    const std::string ids[] = {"1", "2", "3"};
    const std::string titles[] = {"连衣裙 新款", "连衣裙: 新款", "连衣裙 新款?"};
    std::set<std::string> folders;
    for (int i = 0; i < 3; ++i) {
        folders.insert(itemFolderName(utf8ToGbk(titles[i]), ids[i]));
    }
    EXPECT_EQ(folders.size(), 3u);
    // The same title is the same folder, as it always was: the pictures are named by address.
    EXPECT_EQ(itemFolderName("Dress", "1"), itemFolderName("Dress", "2"));
}

}  // namespace
}  // namespace quill
