// Building and changing documents, node numbers, copies and the text form.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/gbk_literal.h"
#include "web/xml_document.h"

namespace quill {
namespace {

// The text form opens with this declaration whatever encoding was loaded, so expected strings
// start with it.
const std::string kDeclaration = R"(<?xml version="1.0" encoding="gb2312"?>)";

// Paths use "@" for steps by position or number, such as "@1" and "@#3", so an element named "@r"
// could not be reached by its name. The refused calls leave the document usable for the valid one
// that follows.
TEST(XmlEditing, NewDocumentRefusesUnreachableNames) {
    XmlDocument doc;
    for (const char* name : {"", " r", "\tr", "\nr", "@r", "<r"}) {
        EXPECT_FALSE(doc.newDocument(name)) << name;
    }
    ASSERT_TRUE(doc.newDocument("r"));
    EXPECT_EQ(doc.rootName(), "r");
    std::string name;
    // This form returns whether there is a root at all, which turns false after clear().
    EXPECT_TRUE(doc.rootName(name));
    EXPECT_EQ(name, "r");
    doc.clear();
    EXPECT_FALSE(doc.rootName(name));
    EXPECT_EQ(doc.textForm(), "");
}

// Numbers are given in order of creation, as noted beside the calls. Removing a frees its whole
// subtree, the parent's 2 before the child's 3, and later elements take them in that order.
TEST(XmlEditing, RemovedNumbersAreReusedFirstInFirstOut) {
    XmlDocument doc;
    ASSERT_TRUE(doc.newDocument("r"));          // 1
    ASSERT_TRUE(doc.addChild("r", "a", "1"));   // 2
    ASSERT_TRUE(doc.addChild("r/a", "b", ""));  // 3
    ASSERT_TRUE(doc.addAttribute("r/a", "k", "v"));
    ASSERT_TRUE(doc.addChild("r", "c", ""));  // 4
    ASSERT_TRUE(doc.removeElement("r/a"));
    EXPECT_EQ(doc.nodeTable().freeIndices(), (std::deque<std::uint32_t>{2, 3}));
    EXPECT_EQ(doc.childNamesAt("r"), std::vector<std::string>{"c"});
    // "@#3" addresses a node by number wherever it lies; a freed number reads as empty and refuses
    // changes.
    EXPECT_EQ(doc.textAt("@#3"), "");
    EXPECT_FALSE(doc.setText("@#3", "gone"));

    // d takes 2 and e takes 3; the free list is then empty, so f gets the new number 5.
    ASSERT_TRUE(doc.addChild("r", "d", "x"));
    ASSERT_TRUE(doc.addChild("r", "e", "y"));
    ASSERT_TRUE(doc.addChild("r", "f", "z"));
    EXPECT_EQ(doc.textAt("@#2"), "x");
    EXPECT_EQ(doc.textAt("@#3"), "y");
    EXPECT_EQ(doc.textAt("@#5"), "z");
    // The reused number starts clean.
    EXPECT_EQ(doc.attributeCountAt("r/d"), 0);
    EXPECT_EQ(doc.childCountAt("r/d"), 0);
    // Sibling order follows insertion, not numbers: these children are 4, 2, 3 and 5.
    EXPECT_EQ(doc.childNamesAt("r"), (std::vector<std::string>{"c", "d", "e", "f"}));
    EXPECT_TRUE(doc.nodeTable().freeIndices().empty());
}

TEST(XmlEditing, RemovingTheRootEmptiesTheDocument) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<r><a/></r>"));
    ASSERT_TRUE(doc.removeElement("@1"));
    EXPECT_EQ(doc.rootName(), "");
    // addChild needs an existing parent, so it cannot supply a new root.
    EXPECT_FALSE(doc.addChild("@1", "a", ""));
    EXPECT_EQ(doc.textForm(), "");
}

TEST(XmlEditing, AttributeOperationsActOnTheFirstOfAName) {
    XmlDocument doc;
    // The first k becomes "one" and is the one removed, so the k left at the end is the third
    // attribute with value 3. Renaming j to m keeps its place, and n goes to the end.
    ASSERT_TRUE(doc.load(R"(<r k="1" j="2" k="3"/>)"));
    EXPECT_TRUE(doc.setAttribute("r", "k", "one"));
    EXPECT_TRUE(doc.renameAttribute("r", "j", "m"));
    EXPECT_TRUE(doc.addAttribute("r", "n", "4"));
    EXPECT_TRUE(doc.removeAttribute("r", "k"));
    EXPECT_FALSE(doc.removeAttribute("r", "missing"));
    EXPECT_FALSE(doc.setAttribute("r", "missing", "x"));
    EXPECT_FALSE(doc.renameAttribute("r", "missing", "x"));
    EXPECT_FALSE(doc.addAttribute("x", "n", "4"));
    EXPECT_EQ(doc.attributeNamesAt("r"), (std::vector<std::string>{"m", "k", "n"}));
    EXPECT_EQ(doc.attributeAt("r", "k"), "3");
    EXPECT_EQ(doc.attributeCountAt("r"), 3);
    // An element without content is still written with a start and an end tag.
    EXPECT_EQ(doc.textForm(), kDeclaration + R"(<r m="2" k="3" n="4"></r>)");
}

// The text "1 < 2" comes out as a CDATA section because of its "<", while "a&b" and "&lt;" are
// written as they stand. The text of r precedes its children although it was set last.
TEST(XmlEditing, TextFormWritesEveryElementWithoutEscaping) {
    XmlDocument doc;
    ASSERT_TRUE(doc.newDocument("r"));
    ASSERT_TRUE(doc.addAttribute("r", "k", "a&b"));
    ASSERT_TRUE(doc.addChild("r", "a", "1 < 2"));
    ASSERT_TRUE(doc.addChild("r", "b", "中文"_gbk));
    ASSERT_TRUE(doc.addChild("r/b", "c", "&lt;"));
    ASSERT_TRUE(doc.setName("r/a", "x"));
    ASSERT_TRUE(doc.setText("r", "t"));
    // Renaming refuses a leading "@" just as newDocument does, and the element stays x.
    EXPECT_FALSE(doc.setName("r/x", "@y"));
    EXPECT_EQ(doc.textForm(), kDeclaration + R"(<r k="a&b">t<x><![CDATA[1 < 2]]></x><b>)" +
                                  "中文"_gbk + "<c>&lt;</c></b></r>");
}

// The line breaks and indents between elements are not kept, and the declaration changes from
// utf-8 to gb2312 along with the bytes.
TEST(XmlEditing, TextFormOfAUtf8AnswerIsGbk) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load(R"(<?xml version="1.0" encoding="utf-8"?>)"
                         "<r>\n  <t k=\"甲\">标题</t>\n  <d><![CDATA[<p>描述</p>]]></d>\n</r>"));
    const std::string expected = kDeclaration + "<r><t k=\"" + "甲"_gbk + "\">" + "标题"_gbk +
                                 "</t><d><![CDATA[" + "<p>描述</p>"_gbk + "]]></d></r>";
    EXPECT_EQ(doc.textForm(), expected);
    // Read back, the text form gives the same document.
    XmlDocument again;
    ASSERT_TRUE(again.load(expected));
    EXPECT_EQ(again.textForm(), expected);
}

TEST(XmlEditing, SaveToFileWritesTheTextForm) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<r><a>1</a></r>"));
    const auto file = std::filesystem::temp_directory_path() / "quillmor_xml_save_test.xml";
    ASSERT_TRUE(doc.saveToFile(file));
    // Binary mode keeps line ends untranslated, so the comparison is byte for byte.
    std::ifstream in(file, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    EXPECT_EQ(written, doc.textForm());
    // No such folder exists, and saveToFile reports the failure instead of creating it.
    EXPECT_FALSE(doc.saveToFile(file / "no" / "such" / "folder"));
}

TEST(XmlEditing, CopiesAndTablesAreIndependent) {
    XmlDocument original;
    ASSERT_TRUE(original.load("<r><a>1</a></r>"));
    XmlDocument copy = original;
    ASSERT_TRUE(copy.setText("r/a", "2"));
    ASSERT_TRUE(copy.addChild("r", "b", ""));
    EXPECT_EQ(original.textAt("r/a"), "1");
    EXPECT_EQ(original.childCountAt("r"), 1);

    // The table is a copy of its own: it replaces <other/> in the original, and removing r/a from
    // copy afterwards must not reach it.
    const XmlNodeTable table = copy.nodeTable();
    ASSERT_TRUE(original.load("<other/>"));
    original.replaceNodeTable(table);
    EXPECT_EQ(original.textAt("r/a"), "2");
    ASSERT_TRUE(copy.removeElement("r/a"));
    EXPECT_EQ(original.textAt("r/a"), "2");
}

}  // namespace
}  // namespace quill
