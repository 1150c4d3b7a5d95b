// Item folder names: made from page text, they must be names Windows takes, and one item's
// own within a run.

#include "engine/item_folder.h"

#include <gtest/gtest.h>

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
        {"a<b>c:d\"e|f?g*h\\i", "abcdefghi"},
        {"tab\there\x01"
         "bell",
         "tabherebell"},
        {"trailing   ", "trailing"},
        {"dots then spaces. . .", "dots then spaces"},
        {"CON", "CON_"},
        {"nul", "nul_"},
        {"Com7 ", "Com7_"},
        {"LPT0", "LPT0"},  // not a device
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

TEST(ItemFolderNames, EveryItemOfARunGetsAFolderOfItsOwn) {
    ItemFolderNames names;
    const std::string a = utf8ToGbk("连衣裙: 新款");
    const std::string b = utf8ToGbk("连衣裙 新款?");  // cleans to the same name
    EXPECT_EQ(gbkToUtf8(names.claim(a, "1")), "连衣裙 新款");
    EXPECT_EQ(gbkToUtf8(names.claim(b, "2")), "连衣裙 新款_2");
    EXPECT_EQ(gbkToUtf8(names.claim(a, "1")), "连衣裙 新款") << "the same item keeps its name";
    // Windows tells no letter case apart.
    EXPECT_EQ(names.claim("Dress", "3"), "Dress");
    EXPECT_EQ(names.claim("DRESS", "4"), "DRESS_4");
    // A title that happens to read like another's suffixed name.
    EXPECT_EQ(names.claim("Dress_9", "8"), "Dress_9");
    EXPECT_EQ(names.claim("dress", "9"), "dress_9_2");
    // Long titles keep their suffix within the limit.
    const std::string longTitle = repeated("a", 150);
    const std::string first = names.claim(longTitle, "6");
    const std::string second = names.claim(repeated("a", 120), "7");
    EXPECT_NE(first, second);
    EXPECT_LE(second.size(), kItemFolderCharacters);
}

}  // namespace
}  // namespace quill
