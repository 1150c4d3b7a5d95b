#pragma once
// RegexMatcher: every match of one pattern in a GBK text, with its captured groups by number.
//
//     RegexMatcher prices;
//     prices.create("<span class=\"c-price\">(.*?)</span>");
//     for (int i = 1; i <= prices.execute(page); ++i) use(prices.subMatch(i, 1));
//
// The dialect is that of ECMAScript regular expressions, run by PCRE2 on characters: the
// pattern and the subject are turned from GBK into UTF-8 before matching and the pieces asked
// for are turned back into GBK, so a Chinese character is never split and "[\u4e00-\u9fa5]"
// matches one whole character. "." matches anything but a line feed; with multi-line on, "^"
// and "$" also match after and before each line feed (on CR LF text "$" falls between the CR
// and the LF). \s, \w, \d and \b are ASCII classes. Letter case is folded for every script.
//
// Global on: every match, left to right, each search starting where the previous match ended;
// after an empty match the next search starts one character further on. Global off: only the
// first match.
//
// No text can hold a thread: the search from one start position may take at most
// kMatchStepLimit steps of the engine (with depth and heap limits for its interpreter), and one
// `execute` or `replace` about kMatchTimeLimit in all (the clock is read every 16 start
// positions, so the worst case is near 3 s). A search that runs into a limit counts as no
// further match: the matches found before it stay, the rest of the text is not searched.
//
// A copy is a second holder of the same compiled pattern, matches and count; `create` and
// `execute` on one holder replace only that holder's parts. An object belongs to one thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quill {

class RegexMatcher {
  public:
    // Engine steps allowed for the search from one start position (PCRE2's match limit, which
    // counts afresh at each start position; about 50 ms).
    static constexpr std::uint32_t kMatchStepLimit = 10'000'000;
    // Time allowed for all the searches of one `execute` or `replace`.
    static constexpr std::chrono::milliseconds kMatchTimeLimit{2000};

    // Compiles the pattern (GBK). False when it cannot be compiled; the matcher then has no
    // pattern. The previous pattern and matches are released either way.
    bool create(std::string_view pattern, bool ignoreCase = true, bool multiline = true,
                bool global = true);

    // The pattern as given to `create`; empty without one.
    std::string pattern() const;

    // The text with the matches replaced (only the first with global off). In the replacement
    // "$$" is "$", "$&" the match, "$`" the text before it, "$'" the text after it, "$1" to
    // "$99" a group (empty when it took no part); any other "$" stays as it is. Leaves the
    // matches of the last `execute` alone. The text goes through the same conversions as the
    // matched pieces (a byte that is no GBK character comes back as "?"). Without a pattern
    // the text comes back unchanged.
    std::string replace(std::string_view text, std::string_view replacement);

    // Finds the matches in text (GBK) and keeps them; returns their number, also kept as the
    // count. Without a pattern: 0.
    int execute(std::string_view text);

    int matchCount() const { return count_; }
    // True when the last `execute` ran into a limit: the text past the last match was not
    // all searched.
    bool cutShort() const { return cutShort_; }

    // Match numbers count from 1 up to the count, group numbers from 1 up to the pattern's
    // groups. A group that took no part in the match, or a number out of range, gives "".
    std::string matchValue(int match) const;
    std::string subMatch(int match, int group) const;

    // The number of capturing groups of match 1; 0 when there is no match.
    int subMatchCount() const;

  private:
    struct Engine;
    struct Subject;
    struct Matches;

    std::string piece(int match, int group) const;
    static std::shared_ptr<const Engine> compileEngine(std::string_view pattern, bool ignoreCase,
                                                       bool multiline, bool global);

    std::shared_ptr<const Engine> engine_;
    // The last text in both encodings: the page walk runs several patterns over one page.
    std::shared_ptr<const Subject> subject_;
    std::shared_ptr<const Matches> matches_;
    int count_ = 0;
    bool cutShort_ = false;
};

}  // namespace quill
