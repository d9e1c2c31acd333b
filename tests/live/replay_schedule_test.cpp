/*
 * Checks ReplayWaits, which turns the recorded time of each beacon (some of them unknown) and a
 * replay speed into the wait before each beacon, in microseconds. Times turns each case's
 * millisecond offsets into UTC times from one fixed start. Each table row then compares the whole
 * list of waits against its expectation. A second test sums 3600 waits to show that rounding one
 * wait does not carry into the next.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "live/replay_schedule.h"

namespace orva {
namespace {

using namespace std::chrono;
using std::nullopt;

// One row of the table; its name also becomes the test's name through the lambda at the end of
// INSTANTIATE_TEST_SUITE_P, so it must stay unique and free of spaces.
struct ScheduleCase {
    std::string name;
    double speed;
    std::vector<std::optional<long long>> recordedMs;  // since some start; nullopt: no readable time
    // The expected wait before each beacon, one for each entry of recordedMs and in the same
    // order.
    std::vector<long long> waitsUs;
};

std::vector<std::optional<UtcMilliseconds>> Times(const std::vector<std::optional<long long>>& ms)
{
    // Only the differences between times matter to the waits, so any start serves; a fixed one
    // keeps the times identical from run to run.
    const UtcMilliseconds start = sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52};
    std::vector<std::optional<UtcMilliseconds>> times;
    for (const auto& m : ms)
        times.push_back(m ? std::optional(start + milliseconds{*m}) : nullopt);
    return times;
}

class ReplayWaitsTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ReplayWaitsTest, WaitBeforeEachBeacon)
{
    const ScheduleCase& c = GetParam();
    std::vector<long long> waits;
    // count() is in microseconds, the unit that kS and the expected waits use.
    for (const ReplayWait wait : ReplayWaits(Times(c.recordedMs), c.speed))
        waits.push_back(wait.count());
    EXPECT_EQ(waits, c.waitsUs);
}

constexpr long long kS = 1'000'000;  // a second in microseconds

// Worked cases: at speed 3, 1000 ms becomes 333333.3 µs and rounds to 333333; at speed 60, gaps of
// 300 s and 900 s become 5 s and 15 s, and the second stops at the 10 s cap.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplayWaitsTest,
    ::testing::Values(
        ScheduleCase{"Nothing", 1, {}, {}}, ScheduleCase{"OneBeaconGoesAtOnce", 1, {5000}, {0}},
        ScheduleCase{"RecordedGapsAtSpeedOne", 1, {0, 1000, 3500}, {0, kS, 5 * kS / 2}},
        ScheduleCase{"SpeedDivides", 4, {0, 1000, 3000}, {0, kS / 4, kS / 2}},
        ScheduleCase{"SpeedBelowOneStretches", 0.5, {0, 1000}, {0, 2 * kS}},
        ScheduleCase{"ThirdsRoundToTheMicrosecond", 3, {0, 1000, 2000}, {0, 333'333, 333'333}},
        ScheduleCase{"LongGapsStopAtTenSeconds", 1, {0, 60'000, 69'000, 79'000}, {0, 10 * kS, 9 * kS, 10 * kS}},
        ScheduleCase{"TheCapComesAfterTheSpeed", 60, {0, 300'000, 1'200'000}, {0, 5 * kS, 10 * kS}},
        ScheduleCase{"AGapOfDaysStopsAtTenSecondsToo", 1000, {0, 864'000'000}, {0, 10 * kS}},
        ScheduleCase{"EqualTimesGoTogether", 1, {0, 0, 0, 500}, {0, 0, 0, kS / 2}},
        ScheduleCase{"NoTimeGoesAtOnceAndTheNextCountsFromTheLastTime",
                     2,
                     {0, nullopt, nullopt, 3000},
                     {0, 0, 0, 3 * kS / 2}},
        ScheduleCase{"NoTimeFirstThenTimes", 1, {nullopt, 0, 700}, {0, 0, 7 * kS / 10}},
        ScheduleCase{"NoTimesAtAll", 1, {nullopt, nullopt}, {0, 0}},
        ScheduleCase{"AClockThatSteppedBackWaitsNothing", 1, {5000, 2000, 3000}, {0, 0, kS}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& param) { return param.param.name; });

// However many beacons, the waits add up to the recording's length: the
// rounding of one does not drift into the next.
TEST(ReplayWaits, AddUpToTheRecordingsLength)
{
    // 3600 beacons a second apart span 3599 s, which at speed 60 asks for 59.98333 s of waiting in
    // all.
    std::vector<std::optional<long long>> ms;
    for (long long i = 0; i < 3600; ++i)
        ms.push_back(i * 1000);
    ReplayWait total{0};
    for (const ReplayWait wait : ReplayWaits(Times(ms), 60))
        total += wait;
    const auto asked = duration_cast<microseconds>(duration<double>(3599.0 / 60));
    // 3599 waits, each off by at most half a microsecond, allow 1799 µs either way; the + 1 gives
    // a microsecond of slack.
    EXPECT_LE((total - asked).count(), 3599 / 2 + 1);  // at most half a microsecond a wait
    EXPECT_GE((total - asked).count(), -(3599 / 2 + 1));
}

}  // namespace
}  // namespace orva
