#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "decoder/xy_points.h"

namespace orva {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Records received 10 s apart from 08:00:00 (an empty time where `time` is
// false) with bus voltage (11), CDH temperature (16) and battery 1 (21).
void Add(RecordStore& store, int second, double bus, double cdh, double battery, bool time = true)
{
    TelemetryRecord& record = *store.AppendSlot();
    record.rxTimestamp = time
        ? "2026-12-12 08:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + ".000 UTC"
        : std::string("not a time");
    record.values.fill(0);
    record.values[11] = bus;
    record.values[16] = cdh;
    record.values[21] = battery;
}

TEST(XyPoints, TheXyChartsDataAndColoursForASmallRecordSet)
{
    RecordStore store;
    Add(store, 0, 8.0, 40, 8.1);
    Add(store, 10, 8.2, kNaN, 8.2);  // no CDH value: no point in that series
    Add(store, 20, kNaN, 41, 8.3);  // no X value: no point at all
    Add(store, 30, 8.4, 42, 8.4);
    Add(store, 0, 8.6, 43, 8.5, false);  // no time: no colour
    Add(store, 40, 8.8, 44, 8.6);
    const std::vector<std::int32_t> chosen = {1, 2, 3, 4, 5};  // not the last: out of view
    const XyPoints points(store, chosen, 11, {16, 21});

    EXPECT_EQ(points.xField(), 11);
    ASSERT_EQ(points.series().size(), 2u);
    const auto& cdh = points.series()[0];
    const auto& battery = points.series()[1];
    EXPECT_EQ(cdh.field, 16);
    EXPECT_EQ(cdh.records, (std::vector<std::int32_t>{1, 4, 5}));
    EXPECT_EQ(cdh.x, (std::vector<double>{8.0, 8.4, 8.6}));
    EXPECT_EQ(cdh.y, (std::vector<double>{40, 42, 43}));
    EXPECT_EQ(battery.records, (std::vector<std::int32_t>{1, 2, 4, 5}));
    EXPECT_EQ(battery.y, (std::vector<double>{8.1, 8.2, 8.4, 8.5}));
    EXPECT_EQ(points.points(), 7);

    // Colours run from the oldest (0) to the newest (1) time of the records chosen.
    ASSERT_EQ(battery.timeShares.size(), 4u);
    EXPECT_DOUBLE_EQ(battery.timeShares[0], 0.0);
    EXPECT_DOUBLE_EQ(battery.timeShares[1], 10.0 / 30);
    EXPECT_DOUBLE_EQ(battery.timeShares[2], 1.0);
    EXPECT_TRUE(std::isnan(battery.timeShares[3]));

    ASSERT_TRUE(points.XRange());
    EXPECT_DOUBLE_EQ(points.XRange()->min, 8.0);
    EXPECT_DOUBLE_EQ(points.XRange()->max, 8.6);
    ASSERT_TRUE(points.YRange());
    EXPECT_DOUBLE_EQ(points.YRange()->min, 8.1);
    EXPECT_DOUBLE_EQ(points.YRange()->max, 43);
}

TEST(XyPoints, ALiveRecordAddsItsPointsBeyondTheColourSpan)
{
    RecordStore store;
    Add(store, 0, 8.0, 40, 8.1);
    Add(store, 10, 8.2, 41, 8.2);
    Add(store, 20, 8.4, 42, 8.3);
    const std::vector<std::int32_t> first = {1, 2};
    XyPoints points(store, first, 11, {16});
    points.Append(store.slot(3), 3);
    const auto& series = points.series()[0];
    EXPECT_EQ(series.records, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(series.timeShares.back(), 2.0);
}

TEST(XyPoints, NoRecordsNoPointsNoRanges)
{
    RecordStore store;
    const XyPoints points(store, {}, 11, {16});
    EXPECT_EQ(points.points(), 0);
    EXPECT_FALSE(points.XRange());
    EXPECT_FALSE(points.YRange());
    EXPECT_TRUE(std::isnan(points.firstSeconds()));
}

}  // namespace
}  // namespace orva
