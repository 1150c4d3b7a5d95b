// The way back from percent-encoding: leniently for what a person types (a proxy's user name
// and password), exactly for what the program wrote itself (a journal's settings line).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/percent_encoding.h"

namespace quill {
namespace {

TEST(PercentDecoding, LenientKeepsWhatIsNoEscapeExactRefusesIt) {
    struct Case {
        const char* text;
        std::string lenient;
        std::optional<std::string> exact;
    };
    const std::vector<Case> cases{
        {"", "", ""},
        {"a%20b%3A", "a b:", "a b:"},
        {"%41%4a", "AJ", std::nullopt},  // lower-case digits are not written
        {"100%", "100%", std::nullopt},
        {"%4", "%4", std::nullopt},
        {"%G1", "%G1", std::nullopt},
        {"%%41", "%A", std::nullopt},
        {"%2541", "%41", "%41"},  // decoded once
        {"%00", std::string(1, '\0'), std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentDecodedLeniently(c.text), c.lenient) << c.text;
        EXPECT_EQ(percentDecodedExactly(c.text), c.exact) << c.text;
    }
    const std::string bytes = "\x01 %\xFF";
    EXPECT_EQ(percentDecodedExactly(percentEncoded(bytes, [](unsigned char) { return true; })),
              bytes);
}

}  // namespace
}  // namespace quill
