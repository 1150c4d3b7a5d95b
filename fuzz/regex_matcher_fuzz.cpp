// RegexMatcher on arbitrary bytes taken as GBK (invalid sequences included).
//
// Input: the subject, run through every pattern of the description and shop-page readers.
// An input that begins with "\x01" instead carries its own pattern: "\x01" flags pattern "\x02"
// subject, where the low three bits of the flags byte switch ignore-case, multi-line and global.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_text.h"
#include "web/regex_matcher.h"

namespace {

struct Known {
    std::string pattern;
    int groups;
    bool oneChinese;  // every match is one character from U+4E00 to U+9FA5
};

const std::vector<Known>& knownPatterns() {
    static const std::vector<Known> all = {
        {"<IMG .*?\"http://(.*?)\".*?>", 1, false},
        {"background=\"\"http://(.*?)\"\"", 1, false},
        {"([\\u4e00-\\u9fa5])", 1, true},
        {"<a target=\"_blank\" href=\"(.*?)\" class=\"permalink\" style=\"\">\n(.*?)\n\\s*</a>", 2,
         false},
        {"&yen;</s><strong>(.*?)</strong>\n", 1, false},
        {"<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>", 2, false},
        {"<span class=\"c-price\">(.*?)</span>", 1, false},
        {"<a title=\"(.*?)\"  href=\".*?id=(.*?)\" target=\"_blank\">", 2, false},
        {quill::utf8ToGbk("<strong>(.*?) 元</strong>"), 1, false},
    };
    return all;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Reads every match and group; each group of these patterns lies inside its match.
void readAll(const quill::RegexMatcher& m, int groups, bool oneChinese) {
    const int n = m.matchCount();
    check(n >= 0);
    check(m.subMatchCount() == (n > 0 ? groups : 0));
    for (int i = 1; i <= n; ++i) {
        const std::string whole = m.matchValue(i);
        if (oneChinese) {
            const std::u16string c = quill::gbkToUtf16(whole);
            check(c.size() == 1 && c[0] >= 0x4E00 && c[0] <= 0x9FA5);
        }
        for (int g = 1; g <= groups; ++g) {
            check(whole.find(m.subMatch(i, g)) != std::string::npos);
        }
    }
    check(m.matchValue(n + 1).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (size >= 2 && input[0] == '\x01') {
        const std::size_t split = input.find('\x02', 2);
        if (split == std::string_view::npos) {
            return 0;
        }
        const auto flags = static_cast<unsigned char>(input[1]);
        const std::string_view pattern = input.substr(2, split - 2);
        const std::string_view subject = input.substr(split + 1);
        quill::RegexMatcher m;
        if (!m.create(pattern, flags & 1, flags & 2, flags & 4)) {
            check(m.pattern().empty() && m.execute(subject) == 0);
            return 0;
        }
        const int n = m.execute(subject);
        check(n == m.matchCount() && ((flags & 4) || n <= 1));
        for (int i = 1; i <= n; ++i) {
            m.matchValue(i);
            for (int g = 1; g <= m.subMatchCount(); ++g) {
                m.subMatch(i, g);
            }
        }
        m.replace(subject, "[$&|$1|$`$'$$]");
        return 0;
    }

    static std::vector<quill::RegexMatcher> matchers = [] {
        std::vector<quill::RegexMatcher> made(knownPatterns().size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            check(made[i].create(knownPatterns()[i].pattern));
        }
        return made;
    }();
    for (std::size_t i = 0; i < matchers.size(); ++i) {
        const Known& known = knownPatterns()[i];
        check(matchers[i].execute(input) == matchers[i].matchCount());
        readAll(matchers[i], known.groups, known.oneChinese);
    }
    // Replacing every match by itself gives back the text as the engine sees it.
    check(matchers[0].replace(input, "$&") == quill::utf8ToGbk(quill::gbkToUtf8(input)));
    return 0;
}
