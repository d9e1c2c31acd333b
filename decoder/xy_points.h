#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoder/chart_series.h"
#include "decoder/record_store.h"

namespace orva {

// One value against another: for each Y field, the points (X value, Y
// value) of the records chosen, with each point's record number and its
// place in time as a share of the records' time span (0 the oldest, 1 the
// newest), which the chart turns into a colour. A record gives a point
// only where both values are finite; a record whose time cannot be read
// has no share (NaN) and is drawn without a time colour.
class XyPoints {
public:
    struct Series {
        int field = 0;
        std::vector<double> x, y;
        std::vector<double> timeShares;
        std::vector<std::int32_t> records;  // the store's numbers
    };

    // The points of `records` (the store's numbers) of X field `xField`
    // against each of `yFields`.
    XyPoints(const RecordStore& store, std::span<const std::int32_t> records, int xField, std::vector<int> yFields);

    // One more record after the newest: its points, its time share against
    // the span measured at the start (a later time is beyond 1).
    void Append(const TelemetryRecord& record, std::int32_t number);

    int xField() const { return xField_; }
    const std::vector<Series>& series() const { return series_; }
    std::int64_t points() const;
    // The span of the X values, and of the Y values of every series; nothing without points.
    std::optional<Summary> XRange() const;
    std::optional<Summary> YRange() const;
    // Receive times (seconds since 1970) of the oldest and newest record chosen; NaN without times.
    double firstSeconds() const { return firstSeconds_; }
    double lastSeconds() const { return lastSeconds_; }

private:
    double TimeShare(double seconds) const;
    std::optional<Summary> RangeOf(std::vector<double> Series::*values) const;

    int xField_;
    std::vector<Series> series_;
    double firstSeconds_;
    double lastSeconds_;
};

}  // namespace orva
