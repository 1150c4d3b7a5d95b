#include "common/gbk_search.h"

#include <gtest/gtest.h>

#include "common/gbk_literal.h"
#include "common/gbk_text.h"
#include "common/text_between.h"
#include "common/trim.h"

namespace quill {
namespace {

// Two-byte characters whose trail bytes are ASCII: a byte-wise search would cut them.
const std::string kTrailBar = "\x81|";
const std::string kTrailA =
    "\xB0"
    "A";

TEST(GbkSearch, NeverMatchesInsideACharacter) {
    EXPECT_EQ(gbkFind(kTrailBar + "x|", "|"), 3u);
    EXPECT_EQ(gbkFind(kTrailA + "a", "a", 0, Case::IgnoreAscii), 2u);
    EXPECT_EQ(gbkFind(kTrailA, "A"), npos);
    EXPECT_EQ(replaceAll(kTrailBar + "|", "|", " "), kTrailBar + " ");
    EXPECT_EQ(gbkFindLast("|" + kTrailBar, "|"), 0u);
    EXPECT_EQ(asciiLower("AbC" + kTrailA), "abc" + kTrailA);
}

TEST(GbkSearch, FindAndReplace) {
    EXPECT_EQ(gbkFind("abcABC", "ABC"), 3u);
    EXPECT_EQ(gbkFind("abcABC", "ABC", 0, Case::IgnoreAscii), 0u);
    EXPECT_EQ(gbkFind("abc", "abcd"), npos);
    EXPECT_EQ(gbkFind("abc", "", 2), 2u);
    EXPECT_EQ(gbkFind("abc", "a", 4), npos);
    EXPECT_EQ(gbkFindLast("a/b/c", "/"), 3u);
    EXPECT_EQ(gbkFindLast("aaa", "aa"), 1u);
    EXPECT_EQ(replaceAll("&amp;amp;x", "&amp;", " "), " amp;x");
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("HTTP://x http://x", "http://x", "y", Case::IgnoreAscii), "y y");
    EXPECT_EQ(replaceAll("abc", "", "y"), "abc");
}

struct CutCase {
    const char* text;
    const char* start;
    const char* end;
    const char* expected;
};

TEST(TextBetween, CutsBetweenMarkersIgnoringAsciiCase) {
    const CutCase cases[] = {
        {"<TITLE>x</Title>", "<title>", "</title>", "x"},
        {"a[b]c[d]", "[", "]", "b"},
        {"a[]c", "[", "]", ""},
        {"abc", "[", "]", ""},
        {"a[bc", "[", "]", ""},
        {"var g={itemId:\"123\",x}", "itemId:#引号", "#引号,", "123"},
        {"x 1 y", "x", "y", " 1 "},
        {"共搜索到<span> 42 </span>个符合条件的商品。", "共搜索到<span>",
         "</span>个符合条件的商品。", " 42 "},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(textBetween(utf8ToGbk(c.text), utf8ToGbk(c.start), utf8ToGbk(c.end)),
                  utf8ToGbk(c.expected))
            << c.text;
    }
}

TEST(TextBetween, ExactCutIsCaseSensitiveAndHandlesEmptyMarkers) {
    const CutCase cases[] = {
        {"Set-Cookie: a=1; path=/", "Set-Cookie:", ";", " a=1"},
        {"Set-Cookie: c=3", "=", ";", ""},
        {"SET-COOKIE: a=1;", "Set-Cookie:", ";", ""},
        {"a=;b", "=", ";", ""},
        {"key=value", "=", "", "value"},
        {"key=value", "", "=", "key"},
        {"key", "", "=", ""},
        {"key", "=", "", ""},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(exactTextBetween(c.text, c.start, c.end), c.expected) << c.text;
    }
}

TEST(TextAfterLast, TakesTheRestAfterTheLastMarker) {
    EXPECT_EQ(textAfterLast("1/25", "/"), "25");
    EXPECT_EQ(textAfterLast("a/b/", "/"), "");
    EXPECT_EQ(textAfterLast("25", "/"), "");
}

TEST(Trim, RemovesAsciiAndFullWidthSpacesOnly) {
    const std::string full = "\xA1\xA1";
    EXPECT_EQ(trimSpaces("  " + full + "a b " + full + " "), "a b");
    EXPECT_EQ(trimSpaces("\ta\r\n"), "\ta\r\n");
    EXPECT_EQ(trimSpaces(full + full), "");
    EXPECT_EQ(trimSpaces(""), "");
    // "\xB0\xA1" is a character whose trail byte is 0xA1: the final "\xA1" is not a space.
    EXPECT_EQ(trimSpaces("\xB0\xA1\xA1"), "\xB0\xA1\xA1");
    EXPECT_EQ(removeSpaces(" a b "), "ab");
}

}  // namespace
}  // namespace quill
