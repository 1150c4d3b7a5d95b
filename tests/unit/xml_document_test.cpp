// Loading: what a document keeps, what makes a load fail, encodings and CDATA sections.

#include "web/xml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literal.h"
#include "common/gbk_search.h"
#include "common/gbk_text.h"
#include "common/random_source.h"

namespace quill {
namespace {

constexpr std::string_view kUtf8Declaration = R"(<?xml version="1.0" encoding="utf-8"?>)";

// Always draws the same letter, so markers are predictable.
class SameLetter : public RandomSource {
  public:
    explicit SameLetter(std::uint32_t letter) : letter_(letter) {}
    std::uint32_t below(std::uint32_t) override { return letter_; }

  private:
    std::uint32_t letter_;
};

TEST(XmlDocumentLoad, ReadsUtf8AnswersAsGbk) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load(std::string(kUtf8Declaration) +
                         "<item_get_response><item><title>春季新款 连衣裙</title>"
                         "<location><city>杭州</city></location></item></item_get_response>"));
    EXPECT_EQ(doc.textAt("item_get_response/item/title"), "春季新款 连衣裙"_gbk);
    EXPECT_EQ(doc.textAt("item_get_response/item/location/city"), "杭州"_gbk);
    EXPECT_EQ(doc.textAt("@1/msg"), "");
}

TEST(XmlDocumentLoad, Utf8NamesAndAttributesComeOutGbk) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.load(std::string(kUtf8Declaration) + R"(<列表><项 名称 = "值一" 备注="甲"/></列表>)"));
    EXPECT_EQ(doc.rootName(), "列表"_gbk);
    EXPECT_EQ(doc.attributeAt("列表"_gbk + "/" + "项"_gbk, "名称"_gbk), "值一"_gbk);
    EXPECT_EQ(doc.attributeNamesAt("@1/@1"), (std::vector<std::string>{"名称"_gbk, "备注"_gbk}));
}

TEST(XmlDocumentLoad, GbkAnswersAreKeptAsTheyAre) {
    XmlDocument doc;
    const std::string gbk =
        R"(<?xml version="1.0" encoding="gb2312"?><r><t>)" + "中文"_gbk + "</t></r>";
    ASSERT_TRUE(doc.load(gbk));
    EXPECT_EQ(doc.textAt("r/t"), "中文"_gbk);
}

TEST(XmlDocumentLoad, DeclarationDecidesTheConversion) {
    struct Case {
        std::string declaration;
        bool assumeUtf8;
        bool converted;
    };
    const std::vector<Case> cases = {
        {R"(<?xml version="1.0" encoding="utf-8"?>)", false, true},
        {R"(<?xml version="1.0" encoding="UTF-8"?>)", false, true},
        {R"(<?xml version="1.0" ENCODING = " utf-8 " ?>)", false, true},
        {R"(<?xml version="1.0" encoding='utf-8'?>)", false, false},
        {R"(<?xml version="1.0" encoding="utf8"?>)", false, false},
        {R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>)", false, false},
        {R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>)", true, true},
        {R"(<?xml version="1.0" encoding="gbk"?>)", false, false},
        {R"(<?xml version="1.0" encoding="gbk"?>)", true, true},
        {R"(<?xml version="1.0" encoding="gb2312"?>)", true, false},
        {"", false, false},
        {"", true, true},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(c.declaration + "<r>价格</r>", {.assumeUtf8 = c.assumeUtf8}))
            << c.declaration;
        EXPECT_EQ(doc.textAt("r"), c.converted ? "价格"_gbk : std::string("价格"))
            << c.declaration << " assumeUtf8=" << c.assumeUtf8;
    }
}

TEST(XmlDocumentLoad, Utf8InputEndsAtItsFirstZeroByte) {
    const std::string tail = std::string("\0junk", 5);
    XmlDocument doc;
    EXPECT_TRUE(doc.load(std::string(kUtf8Declaration) + "<r>x</r>" + tail));
    EXPECT_EQ(doc.textAt("r"), "x");
    // GBK bytes are kept whole, so the zero byte lands in the end tag's name.
    EXPECT_FALSE(doc.load("<r>x</r>" + tail));
}

TEST(XmlDocumentLoad, ByteOrderMarkReadsAsADeclaration) {
    // U+FEFF has no GBK form; as "?" it starts a token that is skipped.
    XmlDocument doc;
    EXPECT_TRUE(doc.load("\xEF\xBB\xBF" + std::string(kUtf8Declaration) + "<r>x</r>"));
    EXPECT_EQ(doc.textAt("r"), "x");
}

TEST(XmlDocumentLoad, Utf8NamesAreComparedAsTheirGbkText) {
    // Two different bytes that are not UTF-8 both read "?", so the tags match.
    XmlDocument doc;
    ASSERT_TRUE(doc.load(std::string(kUtf8Declaration) + "<r\xFF>x</r\xFE>"));
    EXPECT_EQ(doc.rootName(), "r?");
    // A character GBK lacks is "?" too.
    ASSERT_TRUE(doc.load(std::string(kUtf8Declaration) + "<r>a😀b</r>"));
    EXPECT_EQ(doc.textAt("r"), "a?b");
}

TEST(XmlDocumentLoad, TextsKeepEntitiesAndInnerSpaces) {
    struct Case {
        std::string input;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"<a>&lt;p&gt;&amp;</a>", "&lt;p&gt;&amp;"},
        {"<a>  </a>", ""},
        {"<a>\r\n\t </a>", ""},
        {"<a> x </a>", " x "},
        {"<a>x<![CDATA[1 < 2]]>y</a>", "1 < 2"},
        {"<a><![CDATA[  ]]></a>", ""},
        {"<a>x<![CDATA[one]]>y<![CDATA[two]]>z</a>", "one"},
        {"<a><![CDATA[<b>]]]]></a>", "<b>]]"},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(c.input)) << c.input;
        EXPECT_EQ(doc.textAt("@1"), c.text) << c.input;
    }
}

TEST(XmlDocumentLoad, CdataContentOfUtf8AnswersIsConverted) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load(std::string(kUtf8Declaration) +
                         "<r><desc><![CDATA[<p>宝贝描述</p>]]></desc></r>"));
    EXPECT_EQ(doc.textAt("r/desc"), "<p>宝贝描述</p>"_gbk);
}

TEST(XmlDocumentLoad, WhatLoadsAndWhatDoesNot) {
    struct Case {
        std::string input;
        bool loads;
        std::string root;  // root name after the load
    };
    const std::vector<Case> cases = {
        {"", true, ""},
        {"  \r\n", true, ""},
        {"<?xml version=\"1.0\"?>\n<!-- note -->\n<r/>\n", true, "r"},
        {"<a/><b/>", true, "b"},
        {"<r><open>", true, ""},  // still open at the end: dropped
        {"<r><i/><open>", true, "i"},
        {"<a>hello<b></b>world</a>", false, ""},
        {"<a>hello<b/>world</a>", true, "a"},  // an empty-element tag keeps no text
        {"<a>x>y</a>", true, "a"},             // a ">" in a text is text
        {"<a b></a>", false, ""},
        {"<a b=1 c></a>", false, ""},
        {"<a", false, ""},
        {"</a>", false, ""},
        {"<a></b>", false, ""},
        {"<a></a/>", false, ""},
        {"text<a/>", false, ""},
        {"<a></A>", false, ""},
        {"<a ></a>", true, "a"},
        {"<a\n></a>", false, ""},  // only the space ends a name
        {"<a>x</a>\r\n", true, "a"},
        {"<a/ >", true, ""},  // a start tag named "a/", never closed
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.load("<old>kept?</old>"));
        EXPECT_EQ(doc.load(c.input), c.loads) << c.input;
        EXPECT_EQ(doc.rootName(), c.loads ? c.root : "") << c.input;
        if (!c.loads) {
            EXPECT_EQ(doc.textAt("@1"), "");
            EXPECT_EQ(doc.childCountAt("@1"), 0);
            EXPECT_EQ(doc.nodeTable().nodeCount(), 0u) << c.input;
        }
    }
}

TEST(XmlDocumentLoad, AttributesFollowTheTagRules) {
    struct Case {
        std::string input;
        std::vector<std::string> names;
        std::vector<std::string> values;
    };
    const std::vector<Case> cases = {
        {R"(<a k="v"/>)", {"k"}, {"v"}},
        {"<a k = \"1 = 2\"   j\t=\n\"x y\"/>", {"k", "j"}, {"1=2", "x y"}},
        {R"(<a k='v'/>)", {"k"}, {"'v'"}},
        {R"(<a k="a"b"c" k="second"/>)", {"k", "k"}, {"abc", "second"}},
        {R"(<a k=v=w />)", {"k"}, {"v=w"}},
        {R"(<a   k="v"   />)", {"k"}, {"v"}},
        {R"(<a k=""></a>)", {"k"}, {""}},
        {R"(<a k="1>2" j="3"/>)", {"k", "j"}, {"1>2", "3"}},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(c.input)) << c.input;
        EXPECT_EQ(doc.attributeNamesAt("a"), c.names) << c.input;
        EXPECT_EQ(doc.attributeAt("a", c.names[0]), c.values[0]) << c.input;
        const XmlNodeTable table = doc.nodeTable();
        std::vector<std::string> values;
        for (const XmlAttribute& attribute : table.attributes(table.node(table.rootIndex()))) {
            values.push_back(table.text(attribute.value));
        }
        EXPECT_EQ(values, c.values) << c.input;
    }
}

// A title such as "a>b" in a well-formed answer is the item's title, not a broken answer.
TEST(XmlDocumentLoad, AGreaterThanSignInATextIsText) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.load("<item_get_response><item><title>a>b >> c</title><num>3</num></item>"
                 "</item_get_response>"));
    EXPECT_EQ(doc.textAt("item_get_response/item/title"), "a>b >> c");
    EXPECT_EQ(doc.textAt("item_get_response/item/num"), "3");
}

TEST(XmlDocumentLoad, TabsAndLineBreaksDoNotSeparateTagPieces) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<r><a\tk=\"v\"/></r>"));
    EXPECT_EQ(doc.childNamesAt("r"), std::vector<std::string>{"a\tk=\"v\""});
    EXPECT_EQ(doc.attributeCountAt("r/@1"), 0);
    // An end tag loses its white space, so such an element cannot be closed.
    EXPECT_FALSE(doc.load("<a\tk=\"v\">x</a\tk=\"v\">"));
}

TEST(XmlDocumentLoad, QuotedSplitKeepsAngleBracketsInsideQuotes) {
    const std::string input = R"(<a t="x<y">v</a>)";
    XmlDocument doc;
    EXPECT_FALSE(doc.load(input));
    ASSERT_TRUE(doc.load(input, {.quotedSplit = true}));
    EXPECT_EQ(doc.attributeAt("a", "t"), "x<y");
    EXPECT_EQ(doc.textAt("a"), "v");
}

TEST(XmlDocumentLoad, CdataMarkerComesFromTheRandomSource) {
    SameLetter letterC(2);
    ScopedRandom scoped(letterC);
    XmlDocument doc;
    // A section inside a tag is replaced all the same, so the marker shows.
    ASSERT_TRUE(doc.load(R"(<a v="<![CDATA[x]]>" w="<![CDATA[y]]>"/>)"));
    EXPECT_EQ(doc.attributeAt("a", "v"), "@CCCCC,1.");
    EXPECT_EQ(doc.attributeAt("a", "w"), "@CCCCC,2.");
    EXPECT_EQ(doc.nodeTable().cdataMarker(), "@CCCCC");
    EXPECT_EQ(doc.nodeTable().cdata(2), "y");
}

TEST(XmlDocumentLoad, LongerMarkerWhenEveryDrawOccursInTheInput) {
    SameLetter letterA(0);
    ScopedRandom scoped(letterA);
    XmlDocument doc;
    ASSERT_TRUE(doc.load(R"(<a v="<![CDATA[x]]>">@AAAAA<![CDATA[t]]></a>)"));
    EXPECT_EQ(doc.attributeAt("a", "v"), "@AAAAAA,1.");
    EXPECT_EQ(doc.textAt("a"), "t");
}

TEST(XmlDocumentLoad, UnterminatedCdataIsLeftAsItStands) {
    // The section cannot be set aside; its token starts with "!" and is skipped like a comment,
    // and the markup after it is read as usual.
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<r><a>1</a><![CDATA[ open <b>2</b></r>"));
    EXPECT_EQ(doc.textAt("r/a"), "1");
    EXPECT_EQ(doc.textAt("r/b"), "2");
    EXPECT_EQ(doc.nodeTable().cdataCount(), 0u);
    // Sections before it are still set aside.
    ASSERT_TRUE(doc.load("<r><a><![CDATA[<1>]]></a><![CDATA[ open</r>"));
    EXPECT_EQ(doc.textAt("r/a"), "<1>");
}

TEST(XmlDocumentLoad, CdataCloseMustStartAGbkCharacter) {
    // 0xB1 0x5D is one GBK character whose second byte is "]": it does not close the section.
    const std::string inner = "\xB1]]>";
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<r><![CDATA[" + inner + "x]]></r>"));
    EXPECT_EQ(doc.textAt("r"), inner + "x");
}

// Reading UTF-8 bytes directly must give what converting the whole input first gives.
TEST(XmlDocumentLoad, Utf8ReadEqualsConvertingFirst) {
    const std::vector<std::string> bodies = {
        "<r><t>中文</t><u k=\"值\">文本</u></r>",
        "<r><t>\xE4\xBD</t><t2>\xA0x</t2></r>",  // a character cut by markup
        "<r k=\"\xE4\xBD\"\xA0\"/>",             // quotes removed between its bytes
        "<r k\xE4 = \xBD\xA0/>",                 // white space removed likewise
        "<r>x</r\xE4\xBD\xA0>",
        "<r\xE4\xBD\xA0>x</r\xE4\xBD \xA0>",  // end name joined by removal
        "<名字 属性=\"x\"><![CDATA[<内容>]]></名字>",
        "<r><\xFF/></r>",                                 // token read as a declaration
        "<r>€</r>",                                       // single-byte GBK character
        "<r>\xF0\x9F\x98\x80 \xED\xA0\x80 \xC0\xAF</r>",  // no GBK form, surrogate, overlong
    };
    for (const std::string& body : bodies) {
        const std::string utf8 = std::string(kUtf8Declaration) + body;
        std::string gbk = utf8ToGbk(utf8);
        gbk = replaceAll(gbk, "utf-8", "gb2312");
        XmlDocument direct;
        XmlDocument reference;
        const bool loaded = direct.load(utf8);
        EXPECT_EQ(loaded, reference.load(gbk)) << body;
        EXPECT_EQ(direct.textForm(), reference.textForm()) << body;
        EXPECT_EQ(direct.textAt("@1/@1"), reference.textAt("@1/@1")) << body;
    }
}

TEST(XmlDocumentTextForm, WritesEveryElementWithoutEscaping) {
    const std::string declaration = R"(<?xml version="1.0" encoding="gb2312"?>)";
    XmlDocument doc;
    EXPECT_EQ(doc.textForm(), "");
    ASSERT_TRUE(doc.load(R"(<r k="a&b">t<x><![CDATA[1 < 2]]></x><b>)" + "中文"_gbk +
                         "<c>&lt;</c></b></r>"));
    EXPECT_EQ(doc.textForm(), declaration + R"(<r k="a&b">t<x><![CDATA[1 < 2]]></x><b>)" +
                                  "中文"_gbk + "<c>&lt;</c></b></r>");
}

TEST(XmlDocumentTextForm, OfAUtf8AnswerIsGbk) {
    const std::string declaration = R"(<?xml version="1.0" encoding="gb2312"?>)";
    XmlDocument doc;
    ASSERT_TRUE(doc.load(R"(<?xml version="1.0" encoding="utf-8"?>)"
                         "<r>\n  <t k=\"甲\">标题</t>\n  <d><![CDATA[<p>描述</p>]]></d>\n</r>"));
    const std::string expected = declaration + "<r><t k=\"" + "甲"_gbk + "\">" + "标题"_gbk +
                                 "</t><d><![CDATA[" + "<p>描述</p>"_gbk + "]]></d></r>";
    EXPECT_EQ(doc.textForm(), expected);
    // Read back, the text form gives the same document.
    XmlDocument again;
    ASSERT_TRUE(again.load(expected));
    EXPECT_EQ(again.textForm(), expected);
}

TEST(XmlDocumentTextForm, CopiesAreIndependent) {
    XmlDocument original;
    ASSERT_TRUE(original.load("<r><a>1</a></r>"));
    XmlDocument copy = original;
    ASSERT_TRUE(original.load("<other/>"));
    EXPECT_EQ(copy.textAt("r/a"), "1");
}

}  // namespace
}  // namespace quill
