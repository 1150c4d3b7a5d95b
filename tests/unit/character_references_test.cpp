#include "common/character_references.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "intake/row_text.h"

namespace quill {
namespace {

TEST(CharacterReferences, DecodeAsFarAsTheEscapingGoes) {
    struct Case {
        const char* what;
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"named", "&lt;A&gt; &quot;B&quot; &apos;C&apos; D&nbsp;E", "<A> \"B\" 'C' D E"},
        {"repeated escaping", "T&amp;amp;S &amp;amp;lt;x&amp;amp;gt;", "T&S <x>"},
        {"numeric, decimal and hex", "&#39;a&#x27;&#X3C;", "'a'<"},
        {"a numeric reference to a Chinese character", "&#36830;&#x8863;&#35033;",
         utf8ToGbk("连衣裙")},
        {"a character GBK lacks", "a&#x1F600;b", "a?b"},
        {"NUL, surrogates and beyond Unicode stay", "&#0;&#xD800;&#x110000;",
         "&#0;&#xD800;&#x110000;"},
        {"an ampersand that starts nothing", "T & S &copy; &#; &#x; &lt",
         "T & S &copy; &#; &#x; &lt"},
        {"GBK text around references stays whole", utf8ToGbk("秒杀&lt;连衣裙&gt;"),
         utf8ToGbk("秒杀<连衣裙>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeCharacterReferences(c.text), c.decoded);
    }
}

TEST(CharacterReferences, ListRowsKeepTheirRulesAfterDecoding) {
    const auto row = pageRow("A&#124;B&#10;C &amp;lt;D&amp;gt;", "9.90",
                             "http://item.example/item.htm?id=7", "7");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, "ABC <D>");
}

}  // namespace
}  // namespace quill
