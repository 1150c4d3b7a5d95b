#pragma once
// Texts made from the local clock: the date and time that opens every log line, and the
// seconds or milliseconds since 1970-01-01 08:00:00 local time.

#include <cstdint>
#include <string>

#include "common/clock.h"

namespace quill {

// "2013年6月18日9时5分7秒"; trailing zero parts are left out ("2013年6月18日14时30分",
// "2013年6月18日" at midnight). GBK.
std::string timeText(const LocalTime& time);
inline std::string timeText() {
    return timeText(localNow());
}

enum class TimeUnit { Seconds, Milliseconds };

// Whole seconds from 1970-01-01 08:00:00 local time to the given local time, counted on the
// calendar (so where the zone is UTC+8 this is the Unix time).
std::int64_t unixSeconds(const LocalTime& time);

std::string unixTimeText(const LocalTime& time, TimeUnit unit);
inline std::string unixTimeText(TimeUnit unit) {
    return unixTimeText(localNow(), unit);
}

}  // namespace quill
