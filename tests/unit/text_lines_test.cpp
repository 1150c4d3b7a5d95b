#include "common/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quill {
namespace {

TEST(TextLines, SplitsAtLineFeedsAndDropsOneCarriageReturnBeforeEach) {
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\r\nc", {"a", "b", "c"}},  // mixed line ends
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a\r", "b"}},  // only the CR next to the LF
        {"a\rb\n", {"a\rb"}},        // a lone CR ends no line
        {"a\r", {"a"}},
        {std::string("a\0b\nc", 5), {std::string_view("a\0b", 3), "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

}  // namespace
}  // namespace quill
