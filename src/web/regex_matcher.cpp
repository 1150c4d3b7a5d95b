#include "web/regex_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/gbk_text.h"

namespace quill {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The interpreter (used when the JIT is missing or its stack runs out) keeps its backtracking
// frames on the heap: bound their number and their memory.
constexpr std::uint32_t kDepthLimit = 250'000;
constexpr std::uint32_t kHeapLimitKib = 64 * 1024;

// The ECMAScript rules PCRE2 does not follow by default: \uhhhh and \xhh escapes (others are
// the letter itself), "[]" and "[^]", a reference to a group that has not matched matches the
// empty text, multi-line "^" also after a final line feed, "$" without multi-line only at the
// very end. \C would match half a character, so it is refused.
constexpr std::uint32_t kCompileOptions = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                          PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_CIRCUMFLEX |
                                          PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;

// A callout at the head of the pattern runs once for every start position the engine tries;
// there it checks the time budget. The engine's own step limit counts per start position, so
// only this bounds a text with many costly start positions.
constexpr std::string_view kAttemptHead = "(?C1)(?:";
constexpr std::string_view kAttemptTail = ")";

struct CompileContextFree {
    void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* c) const { pcre2_match_context_free(c); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* d) const { pcre2_match_data_free(d); }
};

struct TimeBudget {
    SteadyClock::time_point deadline;
    std::uint32_t attempts = 0;
};

int checkTimeBudget(pcre2_callout_block*, void* data) {
    auto* budget = static_cast<TimeBudget*>(data);
    // Reading the clock at every start position would double the matching time on a page.
    if (++budget->attempts % 16 != 0) {
        return 0;
    }
    return SteadyClock::now() > budget->deadline ? PCRE2_ERROR_CALLOUT : 0;
}

// Length of the UTF-8 sequence that begins with lead (the subject is valid UTF-8).
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

pcre2_code* compile(std::string_view utf8, std::uint32_t options, pcre2_compile_context* context) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), options, &error,
                         &errorOffset, context);
}

// Appends the replacement for one match, with its "$" sequences expanded.
void appendReplacement(std::string& out, std::string_view subject, std::string_view replacement,
                       const PCRE2_SIZE* ovector, std::size_t setPairs, std::size_t groups) {
    auto group = [&](std::size_t g) {
        if (g < setPairs && ovector[2 * g] != PCRE2_UNSET) {
            out.append(subject.substr(ovector[2 * g], ovector[2 * g + 1] - ovector[2 * g]));
        }
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < replacement.size()) {
        const char c = replacement[i];
        if (c != '$' || i + 1 == replacement.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            out.push_back('$');
        } else if (next == '&') {
            group(0);
        } else if (next == '`') {
            out.append(subject.substr(0, ovector[0]));
        } else if (next == '\'') {
            out.append(subject.substr(ovector[1]));
        } else if (digit(next)) {
            const std::size_t one = static_cast<std::size_t>(next - '0');
            if (i + 2 < replacement.size() && digit(replacement[i + 2])) {
                const std::size_t two =
                    one * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
                if (two >= 1 && two <= groups) {
                    group(two);
                    i += 3;
                    continue;
                }
            }
            if (one < 1 || one > groups) {
                out.push_back('$');
                ++i;
                continue;
            }
            group(one);
        } else {
            out.push_back('$');
            ++i;
            continue;
        }
        i += 2;
    }
}

}  // namespace

struct RegexMatcher::Engine {
    std::string pattern;
    pcre2_code* code = nullptr;
    bool global = true;
    std::size_t groups = 0;

    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { pcre2_code_free(code); }

    // Calls onMatch(ovector, set pairs) for each match in subject (valid UTF-8) until onMatch
    // returns false, the matches run out or a limit is reached.
    template <class OnMatch>
    // False when a limit cut the search short.
    bool search(std::string_view subject, OnMatch&& onMatch) const;
};

struct RegexMatcher::Subject {
    std::string gbk;
    std::string utf8;
};

struct RegexMatcher::Matches {
    std::shared_ptr<const Subject> subject;
    std::size_t slots = 1;             // the whole match and each group
    std::vector<std::size_t> offsets;  // per match: slots pairs of begin and end in utf8
};

template <class OnMatch>
bool RegexMatcher::Engine::search(std::string_view subject, OnMatch&& onMatch) const {
    const std::unique_ptr<pcre2_match_context, MatchContextFree> context(
        pcre2_match_context_create(nullptr));
    const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
        pcre2_match_data_create_from_pattern(code, nullptr));
    if (!context || !data) {
        return false;
    }
    TimeBudget budget{SteadyClock::now() + kMatchTimeLimit};
    pcre2_set_match_limit(context.get(), kMatchStepLimit);
    pcre2_set_depth_limit(context.get(), kDepthLimit);
    pcre2_set_heap_limit(context.get(), kHeapLimitKib);
    pcre2_set_callout(context.get(), checkTimeBudget, &budget);

    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const PCRE2_SIZE length = subject.size();
    // The subject comes from gbkToUtf8, which writes valid UTF-8 only (an unknown byte becomes
    // "?"); the engine's own check would cost a third of the time.
    const std::uint32_t options = PCRE2_NO_UTF_CHECK;
    PCRE2_SIZE start = 0;
    while (start <= length) {
        int rc = pcre2_match(code, text, length, start, options, data.get(), context.get());
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
            rc = pcre2_match(code, text, length, start, options | PCRE2_NO_JIT, data.get(),
                             context.get());
        }
        if (rc <= 0) {
            return rc == PCRE2_ERROR_NOMATCH;  // no further match, or a limit
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        if (!onMatch(ovector, static_cast<std::size_t>(rc)) || !global) {
            return true;
        }
        PCRE2_SIZE next = ovector[1];
        if (next <= ovector[0] || next <= start) {
            // An empty match: the next search begins one character further on.
            next = std::max(next, start);
            if (next >= length) {
                return true;
            }
            next += utf8Length(static_cast<unsigned char>(subject[next]));
        }
        start = std::min(next, length);
    }
    return true;
}

namespace {

// Compiled patterns are read-only and may be matched from several threads at once. Workers
// create the same few patterns for every item, and compiling costs far more than matching (a
// caseless range of Chinese characters most of all), so each is compiled once per process.
class EngineCache {
  public:
    template <class Make>
    std::shared_ptr<const void> find(const std::string& key, Make&& make) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = engines_.find(key); it != engines_.end()) {
                return it->second;
            }
        }
        std::shared_ptr<const void> made = make();
        if (made) {
            std::lock_guard lock(mutex_);
            if (engines_.size() >= kCapacity) {
                engines_.clear();
            }
            engines_.emplace(key, made);
        }
        return made;
    }

  private:
    static constexpr std::size_t kCapacity = 256;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const void>> engines_;
};

EngineCache& engineCache() {
    static EngineCache cache;
    return cache;
}

}  // namespace

bool RegexMatcher::create(std::string_view pattern, bool ignoreCase, bool multiline, bool global) {
    engine_.reset();
    matches_.reset();
    count_ = 0;
    const std::string key = std::string(pattern) + '\0' + (ignoreCase ? 'i' : '-') +
                            (multiline ? 'm' : '-') + (global ? 'g' : '-');
    engine_ = std::static_pointer_cast<const Engine>(engineCache().find(key, [&] {
        return std::shared_ptr<const void>(compileEngine(pattern, ignoreCase, multiline, global));
    }));
    return engine_ != nullptr;
}

std::shared_ptr<const RegexMatcher::Engine> RegexMatcher::compileEngine(std::string_view pattern,
                                                                        bool ignoreCase,
                                                                        bool multiline,
                                                                        bool global) {
    const std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
        pcre2_compile_context_create(nullptr));
    if (!context) {
        return nullptr;
    }
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    const std::uint32_t options =
        kCompileOptions | (ignoreCase ? PCRE2_CASELESS : 0u) | (multiline ? PCRE2_MULTILINE : 0u);

    const std::string utf8 = gbkToUtf8(pattern);
    // The pattern alone decides whether it is valid; the wrapped form adds the time check and
    // serves whenever it compiles too (a pattern that must stand at the very head, such as
    // "(*CR)", only compiles alone and then goes without the time check).
    pcre2_code* plain = compile(utf8, options, context.get());
    if (plain == nullptr) {
        return nullptr;
    }
    std::string wrapped;
    wrapped.reserve(kAttemptHead.size() + utf8.size() + kAttemptTail.size());
    wrapped.append(kAttemptHead).append(utf8).append(kAttemptTail);
    pcre2_code* code = compile(wrapped, options, context.get());
    if (code == nullptr) {
        code = plain;
    } else {
        pcre2_code_free(plain);
    }

    auto engine = std::make_shared<Engine>();
    engine->code = code;
    engine->pattern = std::string(pattern);
    engine->global = global;
    std::uint32_t groups = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    engine->groups = groups;
    // Without the JIT (not built in, or no executable memory) the interpreter matches alone.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return engine;
}

std::string RegexMatcher::pattern() const {
    return engine_ ? engine_->pattern : std::string();
}

int RegexMatcher::execute(std::string_view text) {
    matches_.reset();
    count_ = 0;
    cutShort_ = false;
    if (!engine_) {
        return 0;
    }
    if (!subject_ || subject_->gbk != text) {
        subject_ = std::make_shared<const Subject>(Subject{std::string(text), gbkToUtf8(text)});
    }
    auto found = std::make_shared<Matches>();
    found->subject = subject_;
    found->slots = engine_->groups + 1;
    int count = 0;
    cutShort_ =
        !engine_->search(subject_->utf8, [&](const PCRE2_SIZE* ovector, std::size_t setPairs) {
            for (std::size_t slot = 0; slot < found->slots; ++slot) {
                const bool set = slot < setPairs && ovector[2 * slot] != PCRE2_UNSET;
                found->offsets.push_back(set ? ovector[2 * slot] : PCRE2_UNSET);
                found->offsets.push_back(set ? ovector[2 * slot + 1] : PCRE2_UNSET);
            }
            return ++count < INT_MAX;
        });
    matches_ = std::move(found);
    count_ = count;
    return count_;
}

std::string RegexMatcher::piece(int match, int group) const {
    if (!matches_ || match < 1 || match > count_ || group < 0) {
        return {};
    }
    const auto slot = static_cast<std::size_t>(group);
    if (slot >= matches_->slots) {
        return {};
    }
    const std::size_t at = (static_cast<std::size_t>(match - 1) * matches_->slots + slot) * 2;
    if (at + 1 >= matches_->offsets.size()) {
        return {};
    }
    const std::size_t begin = matches_->offsets[at];
    const std::size_t end = matches_->offsets[at + 1];
    const std::string_view utf8 = matches_->subject->utf8;
    if (begin == PCRE2_UNSET || end < begin || end > utf8.size()) {
        return {};
    }
    return utf8ToGbk(utf8.substr(begin, end - begin));
}

std::string RegexMatcher::matchValue(int match) const {
    return piece(match, 0);
}

std::string RegexMatcher::subMatch(int match, int group) const {
    return group < 1 ? std::string() : piece(match, group);
}

int RegexMatcher::subMatchCount() const {
    return count_ > 0 && matches_ ? static_cast<int>(matches_->slots - 1) : 0;
}

std::string RegexMatcher::replace(std::string_view text, std::string_view replacement) {
    if (!engine_) {
        return std::string(text);
    }
    const std::string subject = gbkToUtf8(text);
    const std::string with = gbkToUtf8(replacement);
    std::string out;
    std::size_t copied = 0;
    engine_->search(subject, [&](const PCRE2_SIZE* ovector, std::size_t setPairs) {
        const std::size_t begin = std::max<std::size_t>(ovector[0], copied);
        out.append(subject, copied, begin - copied);
        appendReplacement(out, subject, with, ovector, setPairs, engine_->groups);
        copied = std::max<std::size_t>(ovector[1], begin);
        return true;
    });
    out.append(subject, copied);
    return utf8ToGbk(out);
}

}  // namespace quill
