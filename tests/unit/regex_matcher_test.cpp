#include "web/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literal.h"

namespace quill {
namespace {

// The patterns of the description and shop-page readers.
const char* const kPictureTag = "<IMG .*?\"http://(.*?)\".*?>";
const char* const kBackground = "background=\"\"http://(.*?)\"\"";
const char* const kChineseChar = "([\\u4e00-\\u9fa5])";
const char* const kPlainItem =
    "<a target=\"_blank\" href=\"(.*?)\" class=\"permalink\" style=\"\">\n(.*?)\n\\s*</a>";
const char* const kPlainPrice = "&yen;</s><strong>(.*?)</strong>\n";
const char* const kMallItem =
    "<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>";
const char* const kMallPrice = "<span class=\"c-price\">(.*?)</span>";
const char* const kStreetItem = "<a title=\"(.*?)\"  href=\".*?id=(.*?)\" target=\"_blank\">";
const std::string& streetPrice() {
    return "<strong>(.*?) 元</strong>"_gbk;
}

// Two-byte GBK characters whose trail byte is ASCII: "\xB0" "A" is U+7646, "\x81\\" U+4E57.
const std::string kTrailA =
    "\xB0"
    "A";
const std::string kTrailBackslash = "\x81\\";

// Group g of every match, in order (g = 0: the whole match).
std::vector<std::string> column(const RegexMatcher& m, int g) {
    std::vector<std::string> values;
    for (int i = 1; i <= m.matchCount(); ++i) {
        values.push_back(g == 0 ? m.matchValue(i) : m.subMatch(i, g));
    }
    return values;
}

using Texts = std::vector<std::string>;

TEST(RegexMatcher, PictureTagsInLowerCaseGiveAddressesWithoutScheme) {
    const std::string desc =
        "<p>前言</p><img src=\"http://img.example.com/图/一.jpg\" alt=\"a\">"
        "<br><img class=\"b\" src=\"http://p.cn/二.gif\">"_gbk;
    RegexMatcher m;
    ASSERT_TRUE(m.create(kPictureTag));
    EXPECT_EQ(m.execute(desc), 2);
    EXPECT_EQ(m.matchCount(), 2);
    EXPECT_EQ(m.subMatchCount(), 1);
    EXPECT_EQ(column(m, 1), (Texts{"img.example.com/图/一.jpg"_gbk, "p.cn/二.gif"_gbk}));
    EXPECT_EQ(m.matchValue(1), "<img src=\"http://img.example.com/图/一.jpg\" alt=\"a\">"_gbk);

    // A tag without an "http://" address runs on into the next one: the lazy parts take the
    // shortest text that still completes a match.
    EXPECT_EQ(m.execute("<IMG SRC=\"/local.png\"><img  src=\"HTTP://c/d.jpg\" >"), 1);
    EXPECT_EQ(m.subMatch(1, 1), "c/d.jpg");
    EXPECT_EQ(m.matchValue(1), "<IMG SRC=\"/local.png\"><img  src=\"HTTP://c/d.jpg\" >");

    ASSERT_TRUE(m.create(kBackground));
    EXPECT_EQ(m.execute("<td background=\"\"http://a/b.jpg\"\">x</td>"
                        "<TD BACKGROUND=\"\"HTTP://c/背景.png\"\">"_gbk),
              2);
    EXPECT_EQ(column(m, 1), (Texts{"a/b.jpg", "c/背景.png"_gbk}));
}

TEST(RegexMatcher, ChineseCharactersAreMatchedWholeAndNeverSplit) {
    RegexMatcher m;
    ASSERT_TRUE(m.create(kChineseChar));
    EXPECT_EQ(m.execute("中a文b字"_gbk), 3);
    EXPECT_EQ(column(m, 1), (Texts{"中"_gbk, "文"_gbk, "字"_gbk}));
    EXPECT_EQ(column(m, 0), column(m, 1));
    // Full-width letters and punctuation lie outside the class.
    EXPECT_EQ(m.execute("ＡＢ，。abc"_gbk), 0);
    EXPECT_EQ(m.execute(kTrailA + kTrailBackslash), 2);
    EXPECT_EQ(column(m, 1), (Texts{kTrailA, kTrailBackslash}));

    // ASCII patterns never find the trail byte of a character.
    ASSERT_TRUE(m.create("A"));
    EXPECT_EQ(m.execute(kTrailA + "a"), 1);
    EXPECT_EQ(m.replace(kTrailA + "a", "x"), kTrailA + "x");
    ASSERT_TRUE(m.create("\\\\"));
    EXPECT_EQ(m.execute(kTrailBackslash), 0);
    EXPECT_EQ(m.replace(kTrailBackslash + "\\", "/"), kTrailBackslash + "/");

    // "." and an empty pattern step over characters, not bytes.
    ASSERT_TRUE(m.create("."));
    EXPECT_EQ(m.execute("中文"_gbk), 2);
    EXPECT_EQ(column(m, 0), (Texts{"中"_gbk, "文"_gbk}));
    ASSERT_TRUE(m.create(""));
    EXPECT_EQ(m.execute("中文"_gbk), 3);

    // A Chinese character in the pattern matches that character.
    ASSERT_TRUE(m.create(streetPrice()));
    EXPECT_EQ(
        m.execute("<strong>12.50 元</strong><strong>9 圆</strong>\n<strong>7 元</strong>"_gbk), 2);
    EXPECT_EQ(column(m, 1), (Texts{"12.50", "7"}));
}

TEST(RegexMatcher, EmptyMatchesAdvanceOneCharacter) {
    RegexMatcher m;
    ASSERT_TRUE(m.create("x*"));
    EXPECT_EQ(m.execute("axb"), 4);
    EXPECT_EQ(column(m, 0), (Texts{"", "x", "", ""}));
    EXPECT_EQ(m.replace("axb", "-"), "-a--b-");
    EXPECT_EQ(m.execute(""), 1);
}

struct ShopCase {
    const char* name;
    std::string itemPattern;
    std::string pricePattern;
    std::string page;
    Texts group1;
    Texts group2;
    Texts prices;
};

TEST(RegexMatcher, ShopPageLayouts) {
    const ShopCase cases[] = {
        {"plain",
         kPlainItem,
         kPlainPrice,
         "<div class=\"item\"><a target=\"_blank\" "
         "href=\"http://item.example.com/item.htm?id=11&s=1\" "
         "class=\"permalink\" style=\"\">\n春季新款 连衣裙\n   </a>\n"
         "<div class=\"price\"><s>&yen;</s><strong>128.00</strong>\n</div>\n"
         "<div class=\"item\"><A TARGET=\"_blank\" HREF=\"http://item.example.com/item.htm?id=12\" "
         "class=\"PERMALINK\" style=\"\">\n夏装\n</a>\n"
         "<div class=\"price\"><s>&yen;</s><strong>99</strong>\n</div>\n"_gbk,
         {"http://item.example.com/item.htm?id=11&s=1", "http://item.example.com/item.htm?id=12"},
         {"春季新款 连衣裙"_gbk, "夏装"_gbk},
         {"128.00", "99"}},
        {"mall",
         kMallItem,
         kMallPrice,
         "<dl><dd><a class=\"item-name\" href=\"http://detail.example.com/item.htm?spm=a.b&id=21\" "
         "target=\"_blank\">羊毛衫</a></dd><dd><span class=\"c-price\">56.00 </span>"
         "<span class=\"c-price\">7</span></dd>\n"
         "<a class=\"item-name\" href=\"//x/item.htm?id=22\" target=\"_blank\">围巾 <b>热</b></a>"_gbk,
         {"21", "22"},
         {"羊毛衫"_gbk, "围巾 <b>热</b>"_gbk},
         {"56.00 ", "7"}},
        {"street",
         kStreetItem,
         streetPrice(),
         "<a title=\"男鞋 \"  href=\"http://item.example.com/item.htm?id=31\" target=\"_blank\">"
         "<img></a><strong>45 元</strong>\n"
         "<a title=\"女鞋\" href=\"http://item.example.com/item.htm?id=32\" target=\"_blank\">\n"
         "<a title=\"童鞋\"  href=\"http://item.example.com/item.htm?id=33\" target=\"_blank\">"
         "<strong>30.5 元</strong>"_gbk,
         {"男鞋 "_gbk, "童鞋"_gbk},
         {"31", "33"},
         {"45", "30.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegexMatcher item;
        RegexMatcher price;
        ASSERT_TRUE(item.create(c.itemPattern));
        ASSERT_TRUE(price.create(c.pricePattern));
        EXPECT_EQ(item.execute(c.page), static_cast<int>(c.group1.size()));
        EXPECT_EQ(item.subMatchCount(), 2);
        EXPECT_EQ(column(item, 1), c.group1);
        EXPECT_EQ(column(item, 2), c.group2);
        EXPECT_EQ(price.execute(c.page), static_cast<int>(c.prices.size()));
        EXPECT_EQ(column(price, 1), c.prices);
    }
}

TEST(RegexMatcher, LineFeedInPatternDoesNotMatchCrLfPage) {
    const std::string lf =
        "<a target=\"_blank\" href=\"http://i/item.htm?id=1&a\" class=\"permalink\" "
        "style=\"\">\n名称\n  </a><s>&yen;</s><strong>5</strong>\n"_gbk;
    std::string crlf;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    RegexMatcher item;
    RegexMatcher price;
    ASSERT_TRUE(item.create(kPlainItem));
    ASSERT_TRUE(price.create(kPlainPrice));
    EXPECT_EQ(item.execute(lf), 1);
    EXPECT_EQ(item.subMatch(1, 2), "名称"_gbk);
    EXPECT_EQ(price.execute(lf), 1);
    EXPECT_EQ(item.execute(crlf), 0);
    EXPECT_EQ(price.execute(crlf), 0);
}

TEST(RegexMatcher, LazyGroupStopsAtFirstLiteral) {
    RegexMatcher m;
    ASSERT_TRUE(m.create("<span>(.*?)</span>"));
    EXPECT_EQ(m.execute("<span>1</span><span>2</span>\n<span>3\n</span>"), 2);
    EXPECT_EQ(column(m, 1), (Texts{"1", "2"}));
    ASSERT_TRUE(m.create("<span>(.*)</span>"));
    EXPECT_EQ(m.execute("<span>1</span><span>2</span>"), 1);
    EXPECT_EQ(m.subMatch(1, 1), "1</span><span>2");
}

struct DialectCase {
    const char* pattern;
    const char* text;
    Texts matches;
};

TEST(RegexMatcher, EcmaScriptDialect) {
    const DialectCase cases[] = {
        {"a.c", "a\nc a\rc abc", {"a\rc", "abc"}},  // "." stops only at a line feed
        {"^\\w+$", "ab\ncd\n", {"ab", "cd"}},       // multi-line
        {"^", "a\nb\n", {"", "", ""}},              // also after the final line feed
        {"b$", "a\r\nb\r\n", {}},                   // the CR stands before the line end
        {"\\u4e2d|\\x4X", "x4X", {"x4X"}},          // a short \x is the letter itself
        {"(a)|b\\1", "b", {"b"}},                   // an unset group refers to nothing
        {"[^]", "a\n", {"a", "\n"}},
        {"[]", "a", {}},
        {"(?:ab|a)c", "AC abc", {"AC", "abc"}},
        {"\\s+", "a \t\r\nb", {" \t\r\n"}},
        {"ab|a", "aab", {"a", "ab"}},  // ordered alternatives
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        RegexMatcher m;
        ASSERT_TRUE(m.create(c.pattern));
        m.execute(c.text);
        EXPECT_EQ(column(m, 0), c.matches);
    }
    RegexMatcher m;
    ASSERT_TRUE(m.create("\\u4e2d\\u6587"));
    EXPECT_EQ(m.execute("中文"_gbk), 1);
    ASSERT_TRUE(m.create("\\x41\\u0062"));
    EXPECT_EQ(m.execute("aB"), 1);
}

TEST(RegexMatcher, FlagsCanBeTurnedOff) {
    RegexMatcher m;
    ASSERT_TRUE(m.create("<b>(.)</b>", true, true, false));
    EXPECT_EQ(m.execute("<b>1</b><B>2</B>"), 1);
    EXPECT_EQ(m.subMatch(1, 1), "1");
    EXPECT_EQ(m.replace("<b>1</b><b>2</b>", "[$1]"), "[1]<b>2</b>");

    ASSERT_TRUE(m.create("<b>(.)</b>", false));
    EXPECT_EQ(m.execute("<B>1</B><b>2</b>"), 1);
    EXPECT_EQ(m.subMatch(1, 1), "2");

    ASSERT_TRUE(m.create("^b$", true, false));
    EXPECT_EQ(m.execute("a\nb\n"), 0);
    EXPECT_EQ(m.execute("b"), 1);
    ASSERT_TRUE(m.create("b$", true, false));
    EXPECT_EQ(m.execute("b\n"), 0);  // without multi-line "$" is the very end only
}

TEST(RegexMatcher, NoMatchAndInvalidPattern) {
    RegexMatcher m;
    EXPECT_EQ(m.pattern(), "");
    EXPECT_EQ(m.execute("abc"), 0);
    EXPECT_EQ(m.replace("abc", "x"), "abc");

    ASSERT_TRUE(m.create("(a)(b)?"));
    EXPECT_EQ(m.pattern(), "(a)(b)?");
    EXPECT_EQ(m.execute("xyz"), 0);
    EXPECT_EQ(m.subMatchCount(), 0);
    EXPECT_EQ(m.matchValue(1), "");
    EXPECT_EQ(m.execute("a"), 1);
    EXPECT_EQ(m.subMatchCount(), 2);
    EXPECT_EQ(m.subMatch(1, 1), "a");
    EXPECT_EQ(m.subMatch(1, 2), "");  // took no part
    // Numbers outside the matches and groups give the empty text.
    EXPECT_EQ(m.subMatch(1, 3), "");
    EXPECT_EQ(m.subMatch(2, 1), "");
    EXPECT_EQ(m.subMatch(0, 1), "");
    EXPECT_EQ(m.matchValue(-1), "");

    for (const char* bad : {"(a", "a)", "[a", "a{2,1}", "\\", "(*CR)\\C"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m.create(bad));
        EXPECT_EQ(m.pattern(), "");
        EXPECT_EQ(m.matchCount(), 0);
        EXPECT_EQ(m.execute("a"), 0);
    }
    // A pattern that must stand at the head still compiles.
    ASSERT_TRUE(m.create("(*CR)^b"));
    EXPECT_EQ(m.execute("a\rb"), 1);
}

TEST(RegexMatcher, RunawayPatternIsStoppedByTheLimit) {
    // Each further "a" doubles the ways to split the run; 40 of them never finish unaided.
    RegexMatcher m;
    ASSERT_TRUE(m.create("(a+)+b"));
    const std::string text = "ab aab " + std::string(40, 'a') + "!b ab";
    EXPECT_EQ(m.execute(text), 2);
    EXPECT_TRUE(m.cutShort()) << "a search cut short must be told from one that found all";
    EXPECT_EQ(column(m, 0), (Texts{"ab", "aab"}));
    EXPECT_EQ(m.replace(text, "x"), "x x " + std::string(40, 'a') + "!b ab");
    EXPECT_EQ(m.execute("ab aab"), 2);
    EXPECT_FALSE(m.cutShort());
    EXPECT_EQ(m.execute("no match here"), 0);
    EXPECT_FALSE(m.cutShort());
}

TEST(RegexMatcher, ManyCostlyStartPositionsAreStoppedByTheTimeLimit) {
    // Each start position in a run of 21 "a" stays under the step limit, but the 63,000 of
    // them would take the engine over a minute; the time limit ends the search first, so the
    // match at the very end is not reached.
    RegexMatcher m;
    ASSERT_TRUE(m.create("(a+)+b"));
    std::string text;
    for (int run = 0; run < 3000; ++run) {
        text += std::string(21, 'a') + "!";
    }
    EXPECT_EQ(m.execute(text + "ab"), 0);
    EXPECT_TRUE(m.cutShort());
}

TEST(RegexMatcher, LongGroupRepetitionStillMatches) {
    // Each repetition of a group with alternatives keeps a backtracking point; 20,000 of them
    // overflow the compiled matcher's small stack, and the search must not be lost for that.
    RegexMatcher m;
    ASSERT_TRUE(m.create("<(?:[a-z]|_)*?>"));
    EXPECT_EQ(m.execute("<" + std::string(20000, 'q') + "> <a>"), 2);
    EXPECT_EQ(m.matchValue(2), "<a>");
}

TEST(RegexMatcher, ReplaceExpandsDollarSequences) {
    RegexMatcher m;
    ASSERT_TRUE(m.create("(\\w+)=(\\d+)"));
    const struct {
        const char* with;
        const char* expected;
    } cases[] = {
        {"$2=$1", "<1=a 22=b>"}, {"[$&]", "<[a=1] [b=22]>"}, {"$$1", "<$1 $1>"},
        {"$`|", "<<| <a=1 |>"},  {"$'|", "< b=22>| >|>"},    {"$3$0$x$", "<$3$0$x$ $3$0$x$>"},
        {"$10", "<a0 b0>"},      {"$01", "<a b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.with);
        EXPECT_EQ(m.replace("<a=1 b=22>", c.with), c.expected);
    }
    EXPECT_EQ(m.matchCount(), 0);  // replace leaves the matches alone

    ASSERT_TRUE(m.create("[\\u4e00-\\u9fa5]"));
    EXPECT_EQ(m.replace("a中b文"_gbk, "<$&>"), "a<中>b<文>"_gbk);
    ASSERT_TRUE(m.create("(b)"));
    EXPECT_EQ(m.replace("abc", "元$1"_gbk), "a元bc"_gbk);
}

TEST(RegexMatcher, CopiesShareThePatternAndMatches) {
    RegexMatcher m;
    ASSERT_TRUE(m.create("(\\d)"));
    m.execute("1 2");
    const RegexMatcher copy = m;
    m.execute("3");
    EXPECT_EQ(copy.pattern(), "(\\d)");
    EXPECT_EQ(column(copy, 1), (Texts{"1", "2"}));
    EXPECT_EQ(column(m, 1), (Texts{"3"}));
}

}  // namespace
}  // namespace quill
