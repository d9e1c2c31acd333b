/*
 * Tests converting between time values and the timestamp text stored on records. Unix seconds and
 * milliseconds become text only within the signed 32-bit second range, and stored receive times
 * are parsed strictly. The current time is formatted from an injected clock. ZoneGuard changes the
 * process's TZ setting, showing that UtcNow and TimestampNow ignore the local zone while
 * UtcOffsetMinutes follows it, daylight time included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using namespace std::chrono;

// Builds a UTC time point from calendar fields, with milliseconds defaulting to 0. sys_days
// carries no zone, so the result does not depend on TZ.
sys_time<milliseconds> At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// Switches the process's zone for one test and back.
class ZoneGuard {
public:
    // Saves the old TZ before overwriting it. tzset makes the C library's local-time calls use the
    // new zone.
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
        // An empty saved value is treated as TZ having been unset, so the destructor removes TZ
        // rather than setting it empty.
        if (old_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", old_.c_str(), 1);
        ::tzset();
    }

private:
    std::string old_;
};

TEST(UnixSecondsToText, NineteenCharactersInsideTheSigned32BitRange)
{
    // Seconds round to the nearest whole second with halves to even: 0.5 gives 0 and 1.5 gives 2,
    // and fractions like .4 or .250 drop. 2147483647.4 rounds into range and formats, while
    // 2147483648 is one past the largest signed 32-bit second and gives empty text. NaN and 1e300
    // also give empty text.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "1970-01-01 00:00:00"},
        {-1, "1969-12-31 23:59:59"},
        {1660833808.4, "2022-08-18 14:43:28"},
        {1660825845.250, "2022-08-18 12:30:45"},
        {2147483647, "2038-01-19 03:14:07"},
        {-2147483648.0, "1901-12-13 20:45:52"},
        {2147483648.0, ""},
        {-2147483649.0, ""},
        {2147483647.4, "2038-01-19 03:14:07"},
        {0.5, "1970-01-01 00:00:00"},  // halves go to the even second
        {1.5, "1970-01-01 00:00:02"},
        {951782400, "2000-02-29 00:00:00"},
        {std::nan(""), ""},
        {1e300, ""},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(UnixSecondsToText(seconds), text) << seconds;
}

TEST(UnixMillisecondsToText, KeepsTheMillisecondsAndNeverRoundsUp)
{
    // Milliseconds are split off, not rounded, so a time 1 ms before midnight stays on its day.
    // The first value rejected is 2147483648000, the first millisecond past the largest signed
    // 32-bit second.
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "1970-01-01 00:00:00.000"},
        {1660825845250ull, "2022-08-18 12:30:45.250"},
        {1797119999600ull, "2026-12-12 23:59:59.600"},  // stays on its day
        {1797119999999ull, "2026-12-12 23:59:59.999"},
        {1797120000000ull, "2026-12-13 00:00:00.000"},
        {2147483647999ull, "2038-01-19 03:14:07.999"},
        {2147483648000ull, ""},
        {0xFFFFFFFFFFFFFFFFull, ""},
    };
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(UnixMillisecondsToText(milliseconds), text) << milliseconds;
}

TEST(ParseReceiveTime, OnlyAWholeTimeIsRead)
{
    // ".05" reads as 50 ms and ".999999999" is cut to 999. A tenth fraction digit, a bare point, a
    // lowercase zone word, the T form or any trailing text all give nullopt, so a malformed time
    // never yields a partial result.
    const std::vector<std::pair<std::string, std::optional<sys_time<milliseconds>>>> cases = {
        // The forms the readers and the live client store.
        {"2026-12-12 08:14:05.000 UTC", At(2026, 12, 12, 8, 14, 5)},
        {"2026-12-12 08:14:05.123", At(2026, 12, 12, 8, 14, 5, 123)},
        {"2026-12-12 08:14:55", At(2026, 12, 12, 8, 14, 55)},
        {"2026-12-12 08:14:55 UTC", At(2026, 12, 12, 8, 14, 55)},
        // 1 to 9 digits of a fraction, cut to milliseconds.
        {"2026-12-12 08:14:15.5", At(2026, 12, 12, 8, 14, 15, 500)},
        {"2026-12-12 08:14:15.05", At(2026, 12, 12, 8, 14, 15, 50)},
        {"2026-12-12 23:59:59.999999999", At(2026, 12, 12, 23, 59, 59, 999)},
        {"2026-12-12 08:14:15.1234567890", std::nullopt},
        {"2026-12-12 08:14:15.", std::nullopt},
        {"2026-12-12 08:14:15.5x", std::nullopt},
        // Never the date alone when the time of day cannot be read.
        {"2026-12-12", std::nullopt},
        {"2026-12-12 08:14", std::nullopt},
        {"2026-12-12 8:14:40", std::nullopt},
        {"2026-12-12 25:14:30", std::nullopt},
        {"2026-12-12 08:61:00", std::nullopt},
        {"2026-12-12T08:14:30Z", std::nullopt},
        {"2026-12-12 08:14:55;x", std::nullopt},
        {"2026-12-12 08:14:55 UTC x", std::nullopt},
        {"2026-12-12 08:14:55 utc", std::nullopt},
        {"2026-12-12 garbled", std::nullopt},
        {"2026-02-30 08:14:55", std::nullopt},
        {"garbled", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, time] : cases)
        EXPECT_EQ(ParseReceiveTime(text), time) << text;
}

TEST(TimestampNow, SecondsAndMillisecondsFromOneReading)
{
    // The seconds and milliseconds come from the same clock reading. 400 microseconds past
    // midnight is cut to .000, not rounded up. Text from the system clock is 23 characters:
    // nineteen, a point and three digits.
    FixedClock clock(At(2022, 8, 18, 14, 43, 28, 123));
    EXPECT_EQ(TimestampNow(clock), "2022-08-18 14:43:28.123");
    clock.Set(At(2022, 8, 18, 23, 59, 59, 999));
    EXPECT_EQ(TimestampNow(clock), "2022-08-18 23:59:59.999");
    clock.Set(At(2022, 8, 19, 0, 0, 0, 0) + microseconds{400});
    EXPECT_EQ(TimestampNow(clock), "2022-08-19 00:00:00.000");
    EXPECT_EQ(TimestampNow(SystemClock{}).size(), 23u);
}

TEST(UtcNow, IsUtcWhateverTheLocalZone)
{
    // POSIX zone one hour east with summer time, so in summer local time is two hours ahead. 23:30
    // UTC is 01:30 the next local day, yet both outputs stay on the UTC day.
    const ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 01:30 local summer time on 18 August is still the 17th in UTC.
    const FixedClock clock(At(2022, 8, 17, 23, 30, 0, 250));
    EXPECT_EQ(FormatTimestamp(UtcNow(clock)), "2022-08-17 23:30:00");
    EXPECT_EQ(TimestampNow(clock).substr(0, 10), "2022-08-17");
}

TEST(UtcOffsetMinutes, FollowsTheZoneAndItsDaylightTime)
{
    {
        const ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
        // Offsets are minutes east of UTC: 120 in summer and 60 in winter here, -300 for "EST5"
        // and 0 for "UTC0". The clock overload reads the clock's fixed time.
        EXPECT_EQ(UtcOffsetMinutes(At(2022, 8, 18, 12, 0, 0)), 120);
        EXPECT_EQ(UtcOffsetMinutes(At(2022, 1, 18, 12, 0, 0)), 60);
        EXPECT_EQ(UtcOffsetMinutes(FixedClock(At(2022, 1, 18, 12, 0, 0))), 60);
    }
    {
        const ZoneGuard zone("EST5");
        EXPECT_EQ(UtcOffsetMinutes(At(2022, 8, 18, 12, 0, 0)), -300);
    }
    {
        const ZoneGuard zone("UTC0");
        EXPECT_EQ(UtcOffsetMinutes(At(2022, 8, 18, 12, 0, 0)), 0);
    }
}

}  // namespace
}  // namespace orva
