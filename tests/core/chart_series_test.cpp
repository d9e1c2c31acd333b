/*
 * Checks ChartSeries, which holds chosen fields of records keyed by their 1-based number on the
 * records axis or by receive seconds on the time axis. Load fills it from a RecordStore, Append
 * adds the newest record and DropFront drops the oldest. On the time axis a gap rule puts line
 * breaks between passes. Statistics, key counts and data ranges over a key range, and the points
 * of Thin, are checked against a plain walk over every record. The random records come from a
 * fixed seed, so a failure repeats.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "decoder/chart_series.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kField = 11, kOtherField = 16;

// 2022-08-18 08:00:00 UTC in seconds since 1970.
constexpr double kMorning = 1660809600;

// The cast drops fractions, and ".000 UTC" is added to match the receive time text that the series
// reads.
std::string TimeText(double seconds)
{
    const std::chrono::sys_seconds time{std::chrono::seconds{static_cast<std::int64_t>(seconds)}};
    return FormatTimestamp(time) + ".000 UTC";
}

// Sets both charted fields; other fields keep the record's defaults.
TelemetryRecord Record(const std::string& time, double value, double other = 0)
{
    TelemetryRecord record;
    record.rxTimestamp = time;
    record.values[kField] = value;
    record.values[kOtherField] = other;
    return record;
}

// On the records axis a key is the record's number from 1, whatever its time. On the time axis it
// is seconds since 1970 with fractions kept, and an unreadable time gives NaN, which KeyRange
// leaves out of min, max and count.
TEST(ChartSeries, KeysAreRecordNumbersOrReceiveSeconds)
{
    RecordStore store;
    for (const char* time : {"2022-08-18 08:00:00.000 UTC", "unreadable", "2022-08-18 08:00:10.500 UTC"})
        *store.AppendSlot() = Record(time, 1);
    ChartSeries series;
    series.Reset(ChartSeries::Axis::Records, {kField});
    series.Load(store, store.recordCount());
    ASSERT_EQ(series.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(series.key(i), i + 1);

    series.Reset(ChartSeries::Axis::Time, {kField});
    series.Load(store, store.recordCount());
    EXPECT_EQ(series.key(0), kMorning);
    EXPECT_TRUE(std::isnan(series.key(1)));
    EXPECT_EQ(series.key(2), kMorning + 10.5);
    const auto keys = series.KeyRange();
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->min, kMorning);
    EXPECT_EQ(keys->max, kMorning + 10.5);
    EXPECT_EQ(keys->count, 2);  // the unreadable time has no key
}

TEST(ChartSeries, RecordKeysStayPutWhenTheOldestRecordsGo)
{
    ChartSeries series;
    series.Reset(ChartSeries::Axis::Records, {kField});
    for (int i = 0; i < 600; ++i)
        series.Append(Record("", i));
    // Numbers stay with their records: after dropping 300 of 600, the first held is number 301,
    // which holds the value 300.
    series.DropFront(300);
    EXPECT_EQ(series.firstNumber(), 301);
    EXPECT_EQ(series.size(), 300);
    EXPECT_EQ(series.key(0), 301);
    EXPECT_EQ(series.value(0, 0), 300);
    series.Append(Record("", 600));
    EXPECT_EQ(series.key(300), 601);
    // Dropping more than are held empties the series, and the ranges of an empty series are
    // nothing.
    series.DropFront(1000);  // more than there are
    EXPECT_EQ(series.size(), 0);
    EXPECT_FALSE(series.KeyRange());
    EXPECT_FALSE(series.DataRange());
}

TEST(GapRule, FiveTypicalSpacingsOrNothing)
{
    struct Case {
        std::vector<double> seconds;
        double gap;
    };
    // The gap is five times the median forward step. 0, 10, 20, 30, 5000, 5010, 5020 steps 10, 10,
    // 10, 4970, 10, 10, so the median is 10 and the gap 50. 0, 2, 4, 100, 102, 200, 202, 204 has
    // median step 2, so the gap is 10. Equal times have no forward step, so the gap is 0.
    const std::vector<Case> cases = {
        {{}, 0},
        {{100}, 0},
        {{100, 100, 100}, 0},  // no step forward to measure
        {{0, 10, 20, 30, 5000, 5010, 5020}, 50},  // the median step, not the gap
        {{0, kNaN, 10, 20, kNaN, 30, 40}, 50},  // unreadable times are skipped
        {{0, 10, 5, 15, 25}, 50},  // a step back counts for nothing
        {{0, 2, 4, 100, 102, 200, 202, 204}, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeasureGapRule(c.seconds).gapSeconds, c.gap) << ::testing::PrintToString(c.seconds);

    const GapRule rule = MeasureGapRule(std::vector<double>{0, 10, 20});
    EXPECT_EQ(rule.typicalSpacing, 10);
    // Separates holds only when the second key is more than the gap past the first, never with a
    // NaN key, and never under a default rule.
    EXPECT_FALSE(rule.Separates(0, 50));  // at most the gap apart: the same pass
    EXPECT_TRUE(rule.Separates(0, 50.5));
    EXPECT_FALSE(rule.Separates(kNaN, 1000));
    EXPECT_FALSE(GapRule{}.Separates(0, 1e9));
}

TEST(ChartSeries, TheTimeAxisBreaksBetweenPassesAndKeepsItsRuleForNewRecords)
{
    // Three passes of 20 records 10 s apart, 95 minutes between them.
    RecordStore store;
    // 95 minutes between passes is far over the 50 s gap, so breaks fall before records 20 and 40.
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 20; ++i)
            *store.AppendSlot() = Record(TimeText(kMorning + pass * 95 * 60 + i * 10), i);
    ChartSeries series;
    series.Reset(ChartSeries::Axis::Time, {kField});
    series.Load(store, store.recordCount());
    EXPECT_EQ(series.gapRule().gapSeconds, 50);
    EXPECT_EQ(series.lineBreaks(), 2);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(series.breaksBefore(i), i == 20 || i == 40) << i;

    // A record six hours on is judged by the kept rule and adds a third break; dropping 21 records
    // takes the first break with them and leaves none before the new first record.
    series.Append(Record(TimeText(kMorning + 6 * 3600), 0));
    EXPECT_EQ(series.gapRule().gapSeconds, 50);
    EXPECT_EQ(series.lineBreaks(), 3);
    series.DropFront(21);  // the first pass and the first record of the second
    EXPECT_EQ(series.lineBreaks(), 2);
    EXPECT_FALSE(series.breaksBefore(0));

    // Record numbers have no gaps, so the records axis has no breaks.
    series.Reset(ChartSeries::Axis::Records, {kField});
    series.Load(store, store.recordCount());
    EXPECT_EQ(series.lineBreaks(), 0);
}

// Statistics and ranges against looking at every record held.
class ChartSeriesStatistics : public ::testing::Test {
protected:
    // Times mostly step 1 to 3 s with an occasional 3000 s jump, and some times are unreadable.
    // The first field is sometimes NaN or infinite, and the second holds whole numbers, so equal
    // minima and maxima occur.
    void AppendRandom(int count)
    {
        std::uniform_real_distribution<double> value(-50, 50);
        std::uniform_int_distribution<int> odd(0, 19);
        for (int i = 0; i < count; ++i) {
            time += odd(random) == 0 ? 3000 : 1 + odd(random) % 3;
            const bool unreadable = odd(random) == 1;
            const double first = odd(random) == 2 ? kNaN : odd(random) == 3 ? INFINITY : value(random);
            const double second = odd(random) == 4 ? kNaN : std::round(value(random));
            series.Append(Record(unreadable ? "no time" : TimeText(time), first, second));
        }
    }

    // A NaN key fails both comparisons and non-finite values are skipped, so only finite values at
    // readable keys in the closed range count.
    std::vector<Summary> BruteForce(double low, double high) const
    {
        std::vector<Summary> statistics(2);
        for (std::int64_t i = 0; i < series.size(); ++i)
            for (std::size_t s = 0; s < 2; ++s) {
                const double key = series.key(i), v = series.value(s, i);
                if (key >= low && key <= high && std::isfinite(v))
                    statistics[s].Add(v);
            }
        return statistics;
    }

    void ExpectSame(const Summary& fast, const Summary& slow, const std::string& where) const
    {
        EXPECT_EQ(fast.count, slow.count) << where;
        // An empty summary has no min, max or mean to compare.
        if (fast.count == 0 || slow.count == 0)
            return;
        EXPECT_EQ(fast.min, slow.min) << where;
        EXPECT_EQ(fast.max, slow.max) << where;
        // The mean gets a relative tolerance of 1e-9, as sums taken in another order may differ in
        // the last bits.
        EXPECT_NEAR(fast.mean(), slow.mean(), 1e-9 * std::max(1.0, std::fabs(slow.mean()))) << where;
    }

    void CheckRandomRanges(const std::string& when)
    {
        ASSERT_GT(series.size(), 0);
        const auto keys = series.KeyRange();
        ASSERT_TRUE(keys);
        std::uniform_real_distribution<double> at(keys->min - 10, keys->max + 10);
        // Ends on keys of records at and beside the edges of the blocks
        // summed, where the fast way changes from summaries to records.
        std::vector<double> edges;
        for (std::int64_t i = 0; i < series.size(); ++i) {
            // Numbers start at 1, so number minus one modulo kBlock places a record in its block;
            // offsets 0, 1 and kBlock - 1 are a block's first two and last records.
            const std::int64_t offset = (series.firstNumber() + i - 1) % ChartSeries::kBlock;
            if ((offset <= 1 || offset == ChartSeries::kBlock - 1) && !std::isnan(series.key(i)))
                edges.push_back(series.key(i));
        }
        ASSERT_FALSE(edges.empty());
        std::uniform_int_distribution<std::size_t> edge(0, edges.size() - 1);
        // The round's two low bits choose whether each end is a block-edge key or any point up to
        // 10 beyond the keys, so all four mixes occur; round 0 covers every key.
        for (int round = 0; round < 400; ++round) {
            double low = round % 2 ? edges[edge(random)] : at(random);
            double high = round % 4 < 2 ? edges[edge(random)] : at(random);
            if (low > high)
                std::swap(low, high);
            if (round == 0)
                low = keys->min - 1, high = keys->max + 1;  // everything
            const auto fast = series.StatisticsIn(low, high);
            const auto slow = BruteForce(low, high);
            ASSERT_EQ(fast.size(), 2u);
            const std::string where = when + " [" + std::to_string(low) + ", " + std::to_string(high) + "]";
            for (std::size_t s = 0; s < 2; ++s)
                ExpectSame(fast[s], slow[s], where + " series " + std::to_string(s));
        }
        // DataRange spans both fields together, so the brute-force summaries of both are merged.
        Summary all = BruteForce(-INFINITY, INFINITY)[0];
        all.Merge(BruteForce(-INFINITY, INFINITY)[1]);
        const auto range = series.DataRange();
        ASSERT_EQ(range.has_value(), all.count > 0) << when;
        if (range) {
            EXPECT_EQ(range->min, all.min) << when;
            EXPECT_EQ(range->max, all.max) << when;
        }
    }

    // A fixed seed makes every run draw the same records.
    std::mt19937 random{20221218};
    double time = kMorning;
    ChartSeries series;
};

TEST_F(ChartSeriesStatistics, EqualLookingAtEveryRecordOnBothAxes)
{
    for (const auto axis : {ChartSeries::Axis::Records, ChartSeries::Axis::Time}) {
        const std::string name = axis == ChartSeries::Axis::Records ? "records" : "time";
        series.Reset(axis, {kField, kOtherField});
        AppendRandom(3000);
        CheckRandomRanges(name + ", loaded");
        for (int frame = 0; frame < 300; ++frame)
            AppendRandom(1);
        CheckRandomRanges(name + ", appended one by one");
        // Drops of several sizes, 1213 records in all.
        for (const std::int64_t drop : {1, 255, 256, 700, 1})
            series.DropFront(drop);
        CheckRandomRanges(name + ", oldest dropped");
        // Dropping one and appending one keeps the count fixed, as a full store does.
        for (int frame = 0; frame < 300; ++frame) {  // a full store: one in, one out
            series.DropFront(1);
            AppendRandom(1);
        }
        CheckRandomRanges(name + ", one in, one out");
    }
}

TEST_F(ChartSeriesStatistics, TimesGoingBackwardsStillGiveTheRightStatistics)
{
    series.Reset(ChartSeries::Axis::Time, {kField, kOtherField});
    AppendRandom(1000);
    // The records after this start 500 s earlier, so the keys no longer rise in order.
    time -= 500;  // the receiver's clock was set back
    AppendRandom(1000);
    CheckRandomRanges("a step back");
    // The step back is at index 1000, inside the 1500 dropped.
    series.DropFront(1500);  // the step back goes with the oldest records
    CheckRandomRanges("the step back dropped");
}

TEST_F(ChartSeriesStatistics, CountsTheRecordsWithKeysInARange)
{
    for (const auto axis : {ChartSeries::Axis::Records, ChartSeries::Axis::Time}) {
        series.Reset(axis, {kField, kOtherField});
        AppendRandom(2000);
        series.DropFront(300);
        const auto keys = series.KeyRange();
        ASSERT_TRUE(keys);
        std::uniform_real_distribution<double> at(keys->min - 10, keys->max + 10);
        for (int round = 0; round < 100; ++round) {
            double low = at(random), high = at(random);
            if (low > high)
                std::swap(low, high);
            std::int64_t count = 0;
            for (std::int64_t i = 0; i < series.size(); ++i)
                count += series.key(i) >= low && series.key(i) <= high;
            EXPECT_EQ(series.CountIn(low, high), count) << low << " " << high;
        }
    }
}

// The thinned line: every bucket's lowest and highest value in the order
// they came, and the same whether thinned at once or bucket by bucket as
// records come and go.
TEST_F(ChartSeriesStatistics, ThinningKeepsEachBucketsExtremesAndGrowsLikeAFreshThinning)
{
    series.Reset(ChartSeries::Axis::Time, {kField, kOtherField});
    AppendRandom(1000);
    for (const std::int64_t bucket : {1, 2, 16, 64}) {
        std::vector<double> keys, values;
        // Series 0 is thinned from the first record.
        series.Thin(0, 0, bucket, keys, values);
        std::vector<double> expectedKeys, expectedValues;
        for (std::int64_t i = 0; i < series.size();) {
            // One bucket, ended early by a gap between passes.
            std::int64_t end = i + 1;
            // A bucket holds records with the same number minus one divided by the bucket size, so
            // with 16 it is numbers 1 to 16, 17 to 32 and so on; it ends early at a break.
            while (end < series.size()
                   && (series.firstNumber() + end - 1) / bucket == (series.firstNumber() + i - 1) / bucket
                   && !series.breaksBefore(end))
                ++end;
            std::int64_t low = -1, high = -1;
            for (std::int64_t j = i; j < end; ++j) {
                if (std::isnan(series.key(j)))
                    continue;
                // Before the first point after a break comes a NaN value, keyed midway between the
                // last readable key before it and this key, so the drawn line is cut there.
                if (series.breaksBefore(j) && expectedKeys.size() == expectedValues.size()) {
                    double before = kNaN;
                    for (std::int64_t b = j - 1; b >= 0 && std::isnan(before); --b)
                        before = series.key(b);
                    expectedKeys.push_back((before + series.key(j)) / 2);
                    expectedValues.push_back(kNaN);
                }
                const double v = series.value(0, j);
                // With bucket 1 every record with a readable key is a point, whatever its value;
                // larger buckets keep only the lowest and highest finite values.
                if (bucket == 1) {
                    expectedKeys.push_back(series.key(j));
                    expectedValues.push_back(v);
                } else if (std::isfinite(v)) {
                    if (low < 0 || v < series.value(0, low))
                        low = j;
                    if (high < 0 || v > series.value(0, high))
                        high = j;
                }
            }
            if (low >= 0)
                for (const std::int64_t j : std::set<std::int64_t>{low, high}) {
                    expectedKeys.push_back(series.key(j));
                    expectedValues.push_back(series.value(0, j));
                }
            i = end;
        }
        ASSERT_EQ(keys.size(), expectedKeys.size()) << bucket;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            EXPECT_TRUE(keys[k] == expectedKeys[k] || (std::isnan(keys[k]) && std::isnan(expectedKeys[k])))
                << bucket << " " << k;
            EXPECT_TRUE(values[k] == expectedValues[k] || (std::isnan(values[k]) && std::isnan(expectedValues[k])))
                << bucket << " " << k;
        }
    }

    // Bucket by bucket, as a chart draws live: the points before the newest
    // bucket stay, those of records dropped go, and thinning goes on from
    // the newest bucket's start.
    for (const std::int64_t bucket : {1, 16}) {
        series.Reset(ChartSeries::Axis::Records, {kField, kOtherField});
        AppendRandom(500);
        std::vector<double> keys, values;
        std::int64_t open = series.Thin(1, 0, bucket, keys, values);
        for (int frame = 0; frame < 300; ++frame) {
            const std::int64_t dropped = frame % 3 == 0 ? 1 : 0;
            series.DropFront(dropped);
            // Dropped records shift every index down, so open moves down with them, but not below
            // 0.
            open = std::max<std::int64_t>(0, open - dropped);
            AppendRandom(1);
            const double oldest = series.key(0), newest = series.key(open);
            // Points of dropped records and of the newest bucket, which is thinned again, are
            // discarded; record keys rise, so a key range picks the rest.
            std::vector<double> keptKeys, keptValues;
            for (std::size_t k = 0; k < keys.size(); ++k)
                if (keys[k] >= oldest && keys[k] < newest)
                    keptKeys.push_back(keys[k]), keptValues.push_back(values[k]);
            keys = keptKeys;
            values = keptValues;
            open = series.Thin(1, open, bucket, keys, values);
        }
        // The oldest bucket lost records since it was thinned; the rest is as new.
        std::vector<double> freshKeys, freshValues;
        series.Thin(1, 0, bucket, freshKeys, freshValues);
        // The first key of the second bucket: with firstNumber 101 and bucket 16, (100 / 16 + 1) *
        // 16 + 1 = 113, as numbers 97 to 112 make up the oldest bucket.
        const auto secondBucket = static_cast<double>(((series.firstNumber() - 1) / bucket + 1) * bucket + 1);
        auto from = [&](const std::vector<double>& k) {
            return static_cast<std::ptrdiff_t>(std::lower_bound(k.begin(), k.end(), secondBucket) - k.begin());
        };
        // From the second bucket on, the points must match a fresh thinning; the values are
        // compared with NaN equal to NaN.
        EXPECT_EQ(std::vector<double>(keys.begin() + from(keys), keys.end()),
                  std::vector<double>(freshKeys.begin() + from(freshKeys), freshKeys.end()))
            << bucket;
        EXPECT_THAT(std::vector<double>(values.begin() + from(keys), values.end()),
                    ::testing::Pointwise(::testing::NanSensitiveDoubleEq(),
                                         std::vector<double>(freshValues.begin() + from(freshKeys), freshValues.end())))
            << bucket;
        // 800 records appended and 100 dropped leave numbers 101 to 800; in buckets of 16 that is
        // 44 buckets of at most two points each.
        EXPECT_LT(freshKeys.size(), bucket == 1 ? 1000u : 100u);  // thinned indeed
    }
}

}  // namespace
}  // namespace orva
