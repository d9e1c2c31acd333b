#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using namespace std::chrono;

sys_time<milliseconds> At(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0)
{
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

// Switches the process's zone for one test and back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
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
        {0.5, "1970-01-01 00:00:00"},   // halves go to the even second
        {1.5, "1970-01-01 00:00:02"},
        {951782400, "2000-02-29 00:00:00"},
        {std::nan(""), ""},
        {1e300, ""},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(UnixSecondsToText(seconds), text) << seconds;
}

TEST(TimestampNow, SecondsAndMillisecondsFromOneReading)
{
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
