// Finding elements by path.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/xml_document.h"

namespace quill {
namespace {

// Each path is looked up twice: childCountAt reports through its flag whether the path resolves,
// and textAt gives the text. Both are needed because "r" exists but has no text of its own, so its
// empty answer looks like that of a missing path.
TEST(XmlPath, StepsByNamePositionAndNumber) {
    // Numbers in completion order: a=1, c=2, b=3, a=4, r=5.
    XmlDocument doc;
    ASSERT_TRUE(doc.load("<r><a>1</a><b><c>2</c></b><a>3</a></r>"));
    struct Case {
        std::string path;
        bool found;
        std::string text;
    };
    // "@n" counts children from 1, while "@#n" uses the completion number. So "r/@2/@1" goes to b,
    // the second child of r, then to c, giving "2". With three children and five nodes, "r/@4" and
    // "@#6" are each one past the end.
    const std::vector<Case> cases = {
        {"r/a", true, "1"},     {"@1/a", true, "1"},
        {"@1/@3", true, "3"},   {"r/b/c", true, "2"},
        {"r/@2/@1", true, "2"}, {"@#0/b/c", true, "2"},
        {"@#2", true, "2"},     {"@#4", true, "3"},
        {"r/@#2", true, "2"},  // any node, wherever it is
        {"r/a/@#4", true, "3"}, {"r", true, ""},
        {"@01/a", true, "1"},   {"", false, ""},
        {"x", false, ""},       {"x/a", false, ""},
        {"R/a", false, ""},     {"@", false, ""},
        {"@0", false, ""},      {"@2", false, ""},
        {"@1x", false, ""},     {"@#", false, ""},
        {"@#6", false, ""},     {"@#99999999999999", false, ""},
        {"r/@", false, ""},     {"r/@0", false, ""},
        {"r/@4", false, ""},    {"r/@-1", false, ""},
        {"r/@#0", false, ""},  // "@#0" is the root only as the first step
        {"r/A", false, ""},     {"r/a/", false, ""},
        {"r//a", false, ""},    {"/r", false, ""},
        {"r/c", false, ""},  // not a child of r
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a call that never writes the flag
        // fails the check.
        bool found = !c.found;
        doc.childCountAt(c.path, &found);
        EXPECT_EQ(found, c.found) << c.path;
        EXPECT_EQ(doc.textAt(c.path), c.text) << c.path;
    }
}

TEST(XmlPath, CountsAndAttributesThroughPaths) {
    XmlDocument doc;
    ASSERT_TRUE(doc.load(R"(<r><i/><i n="2"/></r>)"));
    EXPECT_EQ(doc.childCountAt("@1"), 2);
    EXPECT_EQ(doc.attributeAt("@1/@2", "n"), "2");
    EXPECT_EQ(doc.attributeAt("r/i", "n"), std::nullopt);  // r/i is the first i
    EXPECT_EQ(doc.attributeAt("@1/@2", "N"), std::nullopt);
    bool found = true;
    EXPECT_EQ(doc.childCountAt("@1/@3", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(doc.attributeAt("@1/@3", "n"), std::nullopt);
    // Repeated names are kept, one entry per child in the list.
    EXPECT_EQ(doc.childNamesAt("r"), (std::vector<std::string>{"i", "i"}));
    // No real count is -1, so finding it unchanged shows that a failed lookup leaves the output
    // alone.
    int count = -1;
    EXPECT_FALSE(doc.childCount("x", count));
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(doc.childCount("r", count));
    EXPECT_EQ(count, 2);
}

TEST(XmlPath, ErrorAnswerIsFoundWhateverTheRootIsCalled) {
    XmlDocument doc;
    ASSERT_TRUE(
        doc.load("<error_response><code>27</code><msg>Invalid session</msg></error_response>"));
    // "@1" picks the root by position, so the caller need not know its name.
    EXPECT_EQ(doc.textAt("@1/msg"), "Invalid session");
    EXPECT_EQ(doc.textAt("x/msg"), "");
}

}  // namespace
}  // namespace quill
