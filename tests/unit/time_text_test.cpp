/*
 * Checks local time as Chinese text and as a Unix count, from given times or a fixed clock. The
 * Unix counts take a LocalTime as UTC+8, whatever the machine's own zone.
 */
#include "common/time_text.h"

#include <gtest/gtest.h>

#include "common/gbk_text.h"

namespace quill {
namespace {

TEST(TimeText, LeavesOutTrailingZeroParts) {
    struct Case {
        LocalTime time;
        const char* expected;
    };
    // Only zeros at the end go: 0:00:05 keeps its zero hour and minute because a second follows.
    const Case cases[] = {
        {{2013, 6, 18, 9, 5, 7}, "2013年6月18日9时5分7秒"},
        {{2013, 6, 18, 14, 30, 0}, "2013年6月18日14时30分"},
        {{2013, 6, 18, 14, 0, 0}, "2013年6月18日14时"},
        {{2013, 6, 18, 0, 0, 0}, "2013年6月18日"},
        {{2013, 12, 1, 0, 0, 5}, "2013年12月1日0时0分5秒"},
        {{2013, 12, 1, 0, 7, 0}, "2013年12月1日0时7分"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeText(c.time), utf8ToGbk(c.expected)) << c.expected;
    }
}

TEST(TimeText, FollowsTheInjectedClock) {
    FixedClock clock({2020, 2, 29, 23, 59, 59, 999});
    ScopedClock scoped(clock);
    EXPECT_EQ(timeText(), utf8ToGbk("2020年2月29日23时59分59秒"));
    EXPECT_EQ(unixTimeText(TimeUnit::Milliseconds), "1582991999999");
}

TEST(UnixTimeText, CountsFromEightOClockOnNewYearsDay1970) {
    // 8:00 at UTC+8 is midnight UTC, so one day after the start gives 24 * 3600 = 86400.
    EXPECT_EQ(unixTimeText({1970, 1, 2, 8, 0, 0, 0}, TimeUnit::Seconds), "86400");
    EXPECT_EQ(unixTimeText({1970, 1, 1, 8, 0, 1, 250}, TimeUnit::Milliseconds), "1250");
    EXPECT_EQ(unixTimeText({2013, 6, 18, 17, 0, 0, 0}, TimeUnit::Seconds), "1371546000");
}

}  // namespace
}  // namespace quill
