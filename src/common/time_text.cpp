/*
 * Turns a local clock reading into a GBK date text or into a count of seconds or milliseconds, by
 * plain calendar arithmetic without asking the system for a time zone.
 */
#include "common/time_text.h"

#include "common/gbk_literal.h"

namespace quill {
namespace {

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so a leap day falls at the year's end and shifts no later month.
    y -= m <= 2;
    // Division truncates toward zero; subtracting 399 makes negative years round down, so yoe
    // stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 days make 400 years. For 1970-01-01, era is 4, doy 306 and doe 135080, which sum to
    // 719468 days and so give 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string timeText(const LocalTime& t) {
    std::string text = std::to_string(t.year) + "年"_gbk + std::to_string(t.month) + "月"_gbk +
                       std::to_string(t.day) + "日"_gbk;
    // A zero is dropped only when everything finer is zero too: 9:00:07 keeps its "0分".
    if (t.second != 0) {
        text += std::to_string(t.hour) + "时"_gbk + std::to_string(t.minute) + "分"_gbk +
                std::to_string(t.second) + "秒"_gbk;
    } else if (t.minute != 0) {
        text += std::to_string(t.hour) + "时"_gbk + std::to_string(t.minute) + "分"_gbk;
    } else if (t.hour != 0) {
        text += std::to_string(t.hour) + "时"_gbk;
    }
    return text;
}

std::int64_t unixSeconds(const LocalTime& t) {
    const std::int64_t days =
        daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second - 8 * 3600;
}

std::string unixTimeText(const LocalTime& time, TimeUnit unit) {
    const std::int64_t seconds = unixSeconds(time);
    if (unit == TimeUnit::Seconds) {
        return std::to_string(seconds);
    }
    return std::to_string(seconds * 1000 + time.millisecond);
}

}  // namespace quill
