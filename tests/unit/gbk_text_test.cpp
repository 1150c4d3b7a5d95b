#include "common/gbk_text.h"

#include <gtest/gtest.h>

#include "common/gbk_literal.h"

namespace quill {
namespace {

TEST(GbkText, ChineseRoundTripsThroughEveryEncoding) {
    const std::string utf8 = "宝贝名称 abc，￥9.9";
    const std::string gbk = utf8ToGbk(utf8);
    EXPECT_EQ(gbk,
              "\xB1\xA6\xB1\xB4\xC3\xFB\xB3\xC6 abc\xA3\xAC\xA3\xA4"
              "9.9");
    EXPECT_EQ(gbkToUtf8(gbk), utf8);
    EXPECT_EQ(utf16ToGbk(gbkToUtf16(gbk)), gbk);
    EXPECT_EQ(gbkToUtf16(gbk), u"宝贝名称 abc，￥9.9");
}

TEST(GbkText, CodePage936Specifics) {
    EXPECT_EQ(gbkToUtf8("\x80"), "€");
    EXPECT_EQ(utf8ToGbk("€"), "\x80");
    EXPECT_EQ(utf8ToGbk("　"), "\xA1\xA1");  // full-width space
}

TEST(GbkText, WhatGbkLacksBecomesQuestionMark) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string gbk;
    };
    const Case cases[] = {
        {"character outside GBK", "a\xEA\xB0\x80z", "a?z"},        // U+AC00, a Hangul syllable
        {"supplementary character", "a\xF0\x9F\x98\x80z", "a?z"},  // one emoji, one "?"
        {"stray continuation byte", "a\x80z", "a?z"},
        {"truncated sequence at end", "a\xE5\xAE", "a??"},
        {"overlong encoding", "\xC0\xAF", "??"},
        {"encoded surrogate", "\xED\xA0\x80", "???"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << c.name;
        EXPECT_EQ(exactGbk(c.utf8), std::nullopt) << c.name << ": a stand-in is no conversion";
    }
    EXPECT_EQ(exactGbk("/home/店铺?.csv"), utf8ToGbk("/home/店铺?.csv")) << "a real ? is kept";
    EXPECT_EQ(gbkToUtf8("a\x81 z"), "a? z") << "lead byte without a valid trail";
    EXPECT_EQ(gbkToUtf8("a\xB1"), "a?") << "lead byte at the end";
}

TEST(GbkText, LiteralIsConvertedOnceToGbk) {
    const std::string& first = "线程："_gbk;
    EXPECT_EQ(first, utf8ToGbk("线程："));
    EXPECT_EQ(&first, &"线程："_gbk);
}

TEST(GbkText, CharLength) {
    const std::string text =
        "a\xB1\xA6\x81"
        "b\xFF";
    EXPECT_EQ(gbkCharLength(text, 0), 1u);
    EXPECT_EQ(gbkCharLength(text, 1), 2u);
    EXPECT_EQ(gbkCharLength(text, 3), 2u);  // 0x81 0x62: 'b' is a valid trail byte
    EXPECT_EQ(gbkCharLength(text, 5), 1u);
}

}  // namespace
}  // namespace quill
