#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "decoder/field_statistics.h"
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

// A record received `ms` milliseconds after 2026-12-12 00:00:00 UTC.
TelemetryRecord AtMs(long long ms, double busVoltage = 8.3)
{
    TelemetryRecord record = At(static_cast<double>(ms / 1000), busVoltage);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld", ms % 1000);
    record.rxTimestamp.replace(19, 4, fraction);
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
        {31, 51, 21, 9 * 3600, 9 * 3600 + 190},  // the unreadable record stays in its pass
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

// Logs read newest day first: each day's passes are found in time order,
// and no pass runs backwards from one day into the day before.
TEST(Passes, AreFoundInTimeOrderWhateverTheOrderOfTheFiles)
{
    std::vector<TelemetryRecord> day1, day2;
    for (const double start : {8 * 3600.0, 10 * 3600.0})
        for (int i = 0; i < 30; ++i) {
            day1.push_back(At(start + 10 * i, 7.0 + start / 3600));
            day2.push_back(At(kMidnight + start + 10 * i, 9.0 + start / 3600));
        }
    for (const auto& order : {std::vector{&day1, &day2}, std::vector{&day2, &day1}}) {
        PassFinder finder;
        for (const auto* day : order)
            for (const TelemetryRecord& record : *day)
                finder.Add(record);
        const std::vector<Pass> passes = finder.Passes();
        ASSERT_EQ(passes.size(), 4u);
        const double starts[] = {8 * 3600, 10 * 3600, kMidnight + 8 * 3600, kMidnight + 10 * 3600};
        for (std::size_t p = 0; p < passes.size(); ++p) {
            EXPECT_DOUBLE_EQ(passes[p].start, kDay + starts[p]) << p;
            EXPECT_DOUBLE_EQ(passes[p].durationSeconds(), 290) << p;
            EXPECT_EQ(passes[p].frames, 30) << p;
            EXPECT_DOUBLE_EQ(passes[p].ranges[0].min, passes[p].ranges[0].max) << p;  // one day's pass each
        }
        const bool newestFirst = order[0] == &day2;
        EXPECT_EQ(passes[0].firstRecord, newestFirst ? 61 : 1);
        EXPECT_EQ(passes[3].lastRecord, newestFirst ? 60 : 120);
    }
}

// Two stations' logs of the same pass, read one after the other, are one pass.
TEST(Passes, LogsThatOverlapInTimeMakeOnePass)
{
    PassFinder finder;
    for (const int offset : {0, 5})
        for (int i = 0; i < 30; ++i)
            finder.Add(At(8 * 3600 + offset + 10 * i));
    const std::vector<Pass> passes = finder.Passes();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].frames, 60);
    EXPECT_DOUBLE_EQ(passes[0].durationSeconds(), 295);
}

// A step of exactly five spacings stays within the pass, one millisecond
// more is a gap, whatever the spacing's decimals.
TEST(Passes, FiveSpacingsAreComparedInWholeMilliseconds)
{
    for (const long long spacing : {10100LL, 1001LL, 7777LL, 10000LL, 3LL}) {
        for (const long long extra : {0LL, 1LL}) {
            PassFinder finder;
            long long ms = 8LL * 3600 * 1000 + 1;
            for (int i = 0; i < 20; ++i, ms += spacing)
                finder.Add(AtMs(ms));
            ms += 4 * spacing + extra;  // the step is five spacings, and `extra`
            for (int i = 0; i < 20; ++i, ms += spacing)
                finder.Add(AtMs(ms));
            EXPECT_EQ(finder.Passes().size(), extra == 0 ? 1u : 2u) << spacing << " + " << extra;
        }
    }
}

// The passes of records sorted by time, split at every step beyond the
// gap the chart measures over the records as they came: what the finder
// must find, the slow way.
std::vector<std::pair<long long, long long>> PassesTheSlowWay(const std::vector<long long>& cameMs)
{
    std::vector<double> seconds;
    for (const long long ms : cameMs)
        seconds.push_back(kDay + static_cast<double>(ms) / 1000);
    const long long gap = WholeMilliseconds(MeasureGapRule(seconds).gapSeconds);
    std::vector<long long> sorted = cameMs;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<long long, long long>> passes;
    for (std::size_t i = 0; i < sorted.size(); ++i)
        if (i == 0 || sorted[i] - sorted[i - 1] > gap)
            passes.emplace_back(sorted[i], sorted[i]);
        else
            passes.back().second = sorted[i];
    return passes;
}

// Days of passes with a jittery rhythm and lost frames, the days given in
// any order: the passes are those of the records in time order.
TEST(Passes, AreThoseOfTheRecordsInTimeOrder)
{
    std::mt19937 random(27);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::vector<long long>> days(1 + random() % 4);
        for (std::size_t day = 0; day < days.size(); ++day) {
            long long ms = 86400000LL * static_cast<long long>(day) + 3600000LL * (1 + random() % 3);
            for (int pass = 0; pass < 1 + static_cast<int>(random() % 4); ++pass) {
                for (int frame = 0; frame < 5 + static_cast<int>(random() % 60); ++frame) {
                    days[day].push_back(ms);
                    const int lost = random() % 10 == 0 ? 1 + static_cast<int>(random() % 3) : 0;
                    ms += (10000 + static_cast<long long>(random() % 600) - 300) * (1 + lost);
                }
                ms += 3600000LL + static_cast<long long>(random() % 3600000);
            }
        }
        std::shuffle(days.begin(), days.end(), random);
        std::vector<long long> came;
        PassFinder finder;
        for (const auto& day : days)
            for (const long long ms : day) {
                came.push_back(ms);
                finder.Add(AtMs(ms));
            }
        const auto expected = PassesTheSlowWay(came);
        const std::vector<Pass> passes = finder.Passes();
        ASSERT_EQ(passes.size(), expected.size()) << round;
        std::int64_t frames = 0;
        for (std::size_t p = 0; p < passes.size(); ++p) {
            EXPECT_EQ(WholeMilliseconds(passes[p].start), static_cast<long long>(kDay) * 1000 + expected[p].first)
                << round << ' ' << p;
            EXPECT_EQ(WholeMilliseconds(passes[p].end), static_cast<long long>(kDay) * 1000 + expected[p].second)
                << round << ' ' << p;
            frames += passes[p].frames;
        }
        EXPECT_EQ(frames, static_cast<std::int64_t>(came.size())) << round;
    }
}

// Bytes in use on the heap; 0 where the allocator does not say (sanitizers).
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The finder holds what its passes need, not its records: a day of three
// passes costs the same whether its passes are 100 or 100,000 frames long.
TEST(Passes, HoldWhatThePassesNeedNotTheRecords)
{
    auto heldFor = [](int framesPerPass) {
        const std::size_t before = HeapInUse();
        PassFinder finder;
        TelemetryRecord record = At(0);
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < framesPerPass; ++i) {
                // A second apart, give or take a little: the spacings vary.
                const long long ms = 3LL * 86400 * 1000 * pass + 1000LL * i + (i * 7919) % 40;
                record.rxTimestamp = AtMs(ms).rxTimestamp;
                finder.Add(record);
            }
        const std::size_t after = HeapInUse();
        EXPECT_EQ(finder.Passes().size(), 3u);
        return after - before;
    };
    if (HeapInUse() == 0)
        GTEST_SKIP() << "the allocator does not count its bytes";
    const std::size_t few = heldFor(100);
    const std::size_t many = heldFor(100000);
    EXPECT_LT(many, 64u * 1024) << few;
    EXPECT_LT(many, few + 16u * 1024) << few;
}

// The same day's log given again and again (or by many stations) holds no
// more than its passes either.
TEST(Passes, HoldNoMoreForTheSameHoursOverAndOver)
{
    if (HeapInUse() == 0)
        GTEST_SKIP() << "the allocator does not count its bytes";
    const std::size_t before = HeapInUse();
    PassFinder finder;
    TelemetryRecord record = At(0);
    for (int copy = 0; copy < 3000; ++copy)
        for (int pass = 0; pass < 3; ++pass)
            for (int i = 0; i < 20; ++i) {
                record.rxTimestamp = AtMs(3600000LL * 2 * pass + 10000LL * i + copy % 7).rxTimestamp;
                finder.Add(record);
            }
    const std::size_t held = HeapInUse() - before;
    const std::vector<Pass> passes = finder.Passes();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[1].frames, 3000 * 20);
    EXPECT_LT(held, 64u * 1024);
}

// One definition of "beyond yellow": a record beyond a red limit is beyond
// a yellow one as well, in the passes as in the statistics. Each pass
// counts its own records.
TEST(Passes, CountTheRecordsBeyondEachLimitAsTheStatisticsDo)
{
    Limits limits;
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};  // Bus Voltage only: a record's worst is its bus voltage
    struct Case {
        std::vector<double> volts;
        std::int64_t beyondYellow, beyondRed;
    };
    const std::vector<Case> cases = {
        {{8.3, 8.5, 8.7, 7.2, 6.9, 8.0}, 4, 2},  // 8.5, 8.7, 7.2 and 6.9; of them 8.7 and 6.9
        {{8.3, 8.5, 8.7, 7.2, 6.9, 8.0, 8.9, 8.45}, 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.volts));
        PassFinder finder(&limits);
        StatisticsGatherer statistics(&limits);
        int second = 3600;
        for (const double volts : c.volts) {
            finder.Add(At(second, volts));
            statistics.Add(At(second, volts));
            second += 10;
        }
        finder.Add(At(7200, 8.0));  // one more pass later, within limits
        const std::vector<Pass> passes = finder.Passes();
        ASSERT_EQ(passes.size(), 2u);
        EXPECT_EQ(passes[0].beyondYellow, c.beyondYellow);
        EXPECT_EQ(passes[0].beyondRed, c.beyondRed);
        EXPECT_EQ(passes[0].beyondYellow, statistics.field(11).outsideYellow);
        EXPECT_EQ(passes[0].beyondRed, statistics.field(11).outsideRed);
        EXPECT_EQ(passes[1].beyondYellow + passes[1].beyondRed, 0);
    }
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
