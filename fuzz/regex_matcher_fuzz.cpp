// RegexMatcher on arbitrary bytes taken as GBK (invalid sequences included).
//
// Input: the subject, run through every pattern of the description and shop-page readers.
// An input that begins with "\x01" instead carries its own pattern: "\x01" flags pattern "\x02"
// subject, where the low three bits of the flags byte switch ignore-case, multi-line and global.
// One that begins with "\x03" carries two literals of printable ASCII and an ASCII subject:
// "\x03" flags first "\x04" second "\x02" subject; the pattern "(first)(second)" must find,
// group and replace exactly what a plain search for the two literals finds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_text.h"
#include "fuzz_check.h"
#include "web/regex_matcher.h"

namespace {

using fuzz::check;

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

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char folded(char c, bool ignoreCase) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where the literal stands in the subject, left to right without overlap (only the first
// without global); an empty literal stands at every position, the end included.
std::vector<std::size_t> literalMatches(std::string_view subject, std::string_view literal,
                                        bool ignoreCase, bool global) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + literal.size() <= subject.size();) {
        bool same = true;
        for (std::size_t k = 0; k < literal.size() && same; ++k) {
            same = folded(subject[i + k], ignoreCase) == folded(literal[k], ignoreCase);
        }
        if (!same) {
            ++i;
            continue;
        }
        at.push_back(i);
        if (!global) {
            break;
        }
        i += literal.empty() ? 1 : literal.size();
    }
    return at;
}

bool printable(std::string_view text) {
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// A literal as a pattern: every character but a letter or digit escaped.
std::string escaped(std::string_view literal) {
    std::string pattern;
    for (const char c : literal) {
        if (!isAlnum(c)) {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

void checkLiterals(std::string_view input) {
    const std::size_t split = input.find('\x02', 2);
    if (split == std::string_view::npos) {
        return;
    }
    const auto flags = static_cast<unsigned char>(input[1]);
    const bool ignoreCase = flags & 1;
    const bool global = flags & 4;
    std::string_view first = input.substr(2, split - 2);
    std::string_view second;
    if (const std::size_t mid = first.find('\x04'); mid != std::string_view::npos) {
        second = first.substr(mid + 1);
        first = first.substr(0, mid);
    }
    const std::string_view subject = input.substr(split + 1);
    if (!printable(first) || !printable(second) || subject.size() > 1024) {
        return;
    }
    for (const char c : subject) {
        if (c <= 0) {
            return;  // ASCII only, which reads the same in GBK and UTF-8
        }
    }
    const std::string literal = std::string(first) + std::string(second);
    quill::RegexMatcher m;
    check(m.create("(" + escaped(first) + ")(" + escaped(second) + ")", ignoreCase, flags & 2,
                   global));
    const std::vector<std::size_t> at = literalMatches(subject, literal, ignoreCase, global);
    check(m.execute(subject) == static_cast<int>(at.size()));
    check(m.subMatchCount() == (at.empty() ? 0 : 2));
    std::string replaced;
    std::string around;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string_view whole = subject.substr(at[i], literal.size());
        const std::string_view one = whole.substr(0, first.size());
        const std::string_view two = whole.substr(first.size());
        check(m.matchValue(n) == whole);
        check(m.subMatch(n, 1) == one && m.subMatch(n, 2) == two);
        replaced.append(subject.substr(copied, at[i] - copied));
        replaced.append("[").append(two).append("|").append(one).append("|");
        replaced.append(whole).append("|$|$x]");
        around.append(subject.substr(copied, at[i] - copied));
        around.append("<").append(subject.substr(0, at[i])).append("|");
        around.append(subject.substr(at[i] + literal.size())).append(">");
        copied = at[i] + literal.size();
    }
    replaced.append(subject.substr(copied));
    around.append(subject.substr(copied));
    check(m.replace(subject, "[$2|$1|$&|$$|$x]") == replaced);
    if (at.size() <= 8) {
        check(m.replace(subject, "<$`|$'>") == around);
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
        // Every piece read is a piece of the text as the engine sees it.
        const std::string seen = quill::utf8ToGbk(quill::gbkToUtf8(subject));
        for (int i = 1; i <= n && i <= 64; ++i) {
            check(seen.find(m.matchValue(i)) != std::string::npos);
            for (int g = 1; g <= m.subMatchCount(); ++g) {
                check(seen.find(m.subMatch(i, g)) != std::string::npos);
            }
        }
        check(m.replace(subject, "$&") == seen);
        m.replace(subject, "[$&|$1|$`$'$$]");
        return 0;
    }
    if (size >= 2 && input[0] == '\x03') {
        checkLiterals(input);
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
