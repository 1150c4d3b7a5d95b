// Inputs built to make a careless reader slow or crash: each must load (or fail) in linear
// time and without deep recursion. No timing is asserted; a quadratic reader would simply not
// finish these within the test time-out.

#include <gtest/gtest.h>

#include <string>

#include "web/xml_document.h"

namespace quill {
namespace {

constexpr std::size_t kMegabyte = 1 << 20;

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out.append(piece);
    }
    return out;
}

TEST(XmlHostileInput, WhiteSpaceAroundEqualsSignsIsRemovedInOnePass) {
    // Half a megabyte of spaces on each side of every "=", repeated around many signs.
    const std::string spaces(kMegabyte / 2, ' ');
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<a k" + spaces + "=" + spaces + "\"v\"/>"));
    EXPECT_EQ(doc.attributeAt("a", "k"), "v");
    const std::string many = repeat("k \t\r\n=\n\r\t ", kMegabyte / 10);
    ASSERT_TRUE(doc.load("<a " + many + "/>"));
    EXPECT_EQ(doc.attributeCountAt("a"), 1);
}

TEST(XmlHostileInput, ManyCdataSectionsAndUnclosedOnes) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<a>" + repeat("<![CDATA[x]]>", kMegabyte / 13) + "</a>"));
    EXPECT_EQ(doc.textAt("a"), "x");
    EXPECT_EQ(doc.nodeTable().cdataCount(), kMegabyte / 13);
    // Openers without a close: each would search the rest of the input for "]]>".
    ASSERT_TRUE(doc.load("<a>y</a>" + repeat("<![CDATA[", kMegabyte / 9)));
    EXPECT_EQ(doc.textAt("a"), "y");
    ASSERT_TRUE(doc.load("<a>y</a>" + repeat("<![CDATA[]]", kMegabyte / 11)));
    EXPECT_EQ(doc.textAt("a"), "y");
}

TEST(XmlHostileInput, DeepNestingUsesNoCallStack) {
    const std::size_t depth = kMegabyte / 7;
    const std::string input = repeat("<a>", depth) + "x" + repeat("</a>", depth);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(input));
    EXPECT_EQ(doc.nodeTable().nodeCount(), depth);
    EXPECT_EQ(doc.textAt("@#1"), "x");
    const std::string form = doc.textForm();
    EXPECT_EQ(form.size(), 39 + input.size());
    XmlDocument copy = doc;
    EXPECT_EQ(copy.textForm(), form);
    // Left open to the end, and deep again.
    ASSERT_TRUE(doc.load(repeat("<a k=\"v\">", depth)));
    EXPECT_EQ(doc.rootName(), "");
}

TEST(XmlHostileInput, LongTokensAndManyElements) {
    XmlDocument doc;
    // A megabyte of white space after an end tag is scanned once.
    ASSERT_TRUE(doc.load("<r><a/></r>" + std::string(kMegabyte, ' ')));
    EXPECT_EQ(doc.childCountAt("r"), 1);
    ASSERT_TRUE(doc.load("<r>" + repeat("<i/>", kMegabyte / 4) + "</r>"));
    EXPECT_EQ(doc.childCountAt("r"), static_cast<int>(kMegabyte / 4));
    EXPECT_EQ(doc.textAt("r/@262144"), "");
    bool found = false;
    doc.childCountAt("r/@262144", &found);
    EXPECT_TRUE(found);
    // Quotes that never close, with the quote-aware split.
    EXPECT_FALSE(doc.load("<a k=\"" + repeat("<\"<", kMegabyte / 3), {.quotedSplit = true}));
    // Bytes that are not UTF-8 in a document that says it is.
    std::string noise = R"(<?xml version="1.0" encoding="utf-8"?><r k=")";
    for (std::size_t i = 0; i < kMegabyte; ++i) {
        noise.push_back(static_cast<char>(0x80 + (i * 7919) % 0x80));
    }
    EXPECT_FALSE(doc.load(noise));
}

}  // namespace
}  // namespace quill
