#include "timebase/timestamp_text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace orva {

using namespace std::chrono;

std::int16_t UtcOffsetMinutes(system_clock::time_point when)
{
    const std::time_t t = system_clock::to_time_t(when);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return 0;
    return static_cast<std::int16_t>(local.tm_gmtoff / 60);
}

std::int16_t UtcOffsetMinutes(const Clock& clock)
{
    return UtcOffsetMinutes(clock.Now());
}

sys_seconds UtcNow(const Clock& clock)
{
    // The system clock already counts UTC; no zone arithmetic needed.
    return floor<seconds>(clock.Now());
}

std::string FormatTimestamp(sys_seconds time)
{
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02ld:%02ld:%02ld",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long>(clock.hours().count()),
                  static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return buffer;
}

std::string TimestampNow(const Clock& clock)
{
    const auto now = floor<milliseconds>(clock.Now());
    const auto wholeSeconds = floor<seconds>(now);
    const auto millis = (now - wholeSeconds).count();
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, ".%03d", static_cast<int>(millis));
    return FormatTimestamp(sys_seconds{wholeSeconds}) + buffer;
}

std::string UnixSecondsToText(double seconds)
{
    const double n = std::nearbyint(seconds);  // halves to even
    if (!(n >= -2147483648.0 && n <= 2147483647.0))
        return {};
    return FormatTimestamp(sys_seconds{std::chrono::seconds{static_cast<long long>(n)}});
}

}  // namespace orva
