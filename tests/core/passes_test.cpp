#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "decoder/passes.h"

namespace orva {
namespace {

// A record received `second` seconds after 2026-12-12 00:00:00 UTC (later
// days go on counting), with a bus voltage.
TelemetryRecord At(double second, double busVoltage = 8.3)
{
    TelemetryRecord record;
    const long long whole = static_cast<long long>(second);
    char text[64];
    std::snprintf(text, sizeof text, "2026-12-%02lld %02lld:%02lld:%02lld.000 UTC", 12 + whole / 86400,
                  whole / 3600 % 24, whole / 60 % 60, whole % 60);
    record.rxTimestamp = text;
    for (double& value : record.values)
        value = 0;
    record.values[11] = busVoltage;
    return record;
}

constexpr double kMidnight = 86400;
// 2026-12-12 00:00:00 UTC in seconds since 1970.
constexpr double kDay = 1797033600;

// Three passes of 10 s beacons, the last from 23:55 across midnight, and a
// record whose time cannot be read in the middle of the second.
std::vector<TelemetryRecord> ThreePasses()
{
    std::vector<TelemetryRecord> records;
    for (int i = 0; i < 30; ++i)
        records.push_back(At(8 * 3600 + 10 * i, 8.0 + 0.01 * i));
    for (int i = 0; i < 20; ++i) {
        records.push_back(At(9 * 3600 + 10 * i));
        if (i == 10) {
            records.push_back(At(0));
            records.back().rxTimestamp = "unreadable";
        }
    }
    for (int i = 0; i < 60; ++i)
        records.push_back(At(kMidnight - 300 + 10 * i));
    return records;
}

TEST(Passes, SplitAtTheChartsGapAcrossMidnightToo)
{
    PassFinder finder;
    for (const TelemetryRecord& record : ThreePasses())
        finder.Add(record);
    const std::vector<Pass> passes = finder.Passes();
    ASSERT_EQ(passes.size(), 3u);
    const struct {
        std::int64_t first, last, frames;
        double start, end;
    } expected[] = {
        {1, 30, 30, 8 * 3600, 8 * 3600 + 290},
        {31, 51, 21, 9 * 3600, 9 * 3600 + 190},       // the unreadable record stays in its pass
        {52, 111, 60, kMidnight - 300, kMidnight + 290},  // 23:55:00 to 00:04:50 the next day
    };
    for (std::size_t p = 0; p < passes.size(); ++p) {
        EXPECT_EQ(passes[p].firstRecord, expected[p].first) << p;
        EXPECT_EQ(passes[p].lastRecord, expected[p].last) << p;
        EXPECT_EQ(passes[p].frames, expected[p].frames) << p;
        EXPECT_DOUBLE_EQ(passes[p].start, kDay + expected[p].start) << p;
        EXPECT_DOUBLE_EQ(passes[p].end, kDay + expected[p].end) << p;
    }
    EXPECT_DOUBLE_EQ(passes[0].framesPerMinute(), 6.0);
    EXPECT_DOUBLE_EQ(passes[0].ranges[0].min, 8.0);
    EXPECT_DOUBLE_EQ(passes[0].ranges[0].max, 8.29);
}

TEST(Passes, CountTheRecordsBeyondEachLimit)
{
    Limits limits;
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};  // Bus Voltage
    PassFinder finder(&limits);
    int second = 3600;
    for (const double volts : {8.3, 8.5, 8.7, 7.2, 6.9, 8.0}) {
        finder.Add(At(second, volts));
        second += 10;
    }
    // One more pass later, within limits.
    finder.Add(At(7200, 8.0));
    const std::vector<Pass> passes = finder.Passes();
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].beyondYellow, 2);  // 8.5 and 7.2
    EXPECT_EQ(passes[0].beyondRed, 2);     // 8.7 and 6.9
    EXPECT_EQ(passes[1].beyondYellow + passes[1].beyondRed, 0);
}

TEST(Passes, OneFrameAndNoFrames)
{
    PassFinder none;
    EXPECT_TRUE(none.Passes().empty());
    PassFinder one;
    one.Add(At(100));
    const std::vector<Pass> passes = one.Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].frames, 1);
    EXPECT_EQ(passes[0].framesPerMinute(), 0);
    EXPECT_EQ(passes[0].durationSeconds(), 0);
}

}  // namespace
}  // namespace orva
