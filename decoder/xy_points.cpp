/*
 * Builds scatter series of one field against others for chosen records. The constructor first
 * scans the records' receive times to fix the oldest and newest, and only then appends each
 * record. That order makes every time share come from the final span. Append adds a point to each
 * Y series where both values are finite. TimeShare places a time within the fixed span, and
 * RangeOf serves both XRange and YRange through a pointer to a member.
 */
#include "decoder/xy_points.h"

#include <cmath>
#include <limits>

namespace orva {

XyPoints::XyPoints(const RecordStore& store, std::span<const std::int32_t> records, int xField,
                   std::vector<int> yFields)
    : xField_(xField), firstSeconds_(std::numeric_limits<double>::quiet_NaN()), lastSeconds_(firstSeconds_)
{
    // The colours span the records' times, whatever order they came in.
    for (const std::int32_t n : records) {
        const double seconds = ReceiveSeconds(store.slot(n).rxTimestamp);
        if (std::isnan(seconds))
            continue;
        // The first readable time sets both ends; later times widen them.
        firstSeconds_ = std::isnan(firstSeconds_) ? seconds : std::min(firstSeconds_, seconds);
        lastSeconds_ = std::isnan(lastSeconds_) ? seconds : std::max(lastSeconds_, seconds);
    }
    for (const int field : yFields) {
        series_.emplace_back();
        series_.back().field = field;
    }
    // This second pass runs only after the span is known, so every share uses the final span.
    for (const std::int32_t n : records)
        Append(store.slot(n), n);
}

void XyPoints::Append(const TelemetryRecord& record, std::int32_t number)
{
    const double x = record.values[static_cast<std::size_t>(xField_)];
    // A record without a finite X gives no point in any series.
    if (!std::isfinite(x))
        return;
    const double share = TimeShare(ReceiveSeconds(record.rxTimestamp));
    for (Series& s : series_) {
        const double y = record.values[static_cast<std::size_t>(s.field)];
        if (!std::isfinite(y))
            continue;
        s.x.push_back(x);
        s.y.push_back(y);
        s.timeShares.push_back(share);
        s.records.push_back(number);
    }
}

double XyPoints::TimeShare(double seconds) const
{
    if (std::isnan(seconds) || std::isnan(firstSeconds_))
        return std::numeric_limits<double>::quiet_NaN();
    const double span = lastSeconds_ - firstSeconds_;
    // With first 1000 and last 1600, a time of 1300 gives 0.5 and a later appended 1900 gives 1.5.
    // A span of zero, from one time or all times equal, gives 1.0.
    return span > 0 ? (seconds - firstSeconds_) / span : 1.0;
}

std::int64_t XyPoints::points() const
{
    std::int64_t count = 0;
    for (const Series& s : series_)
        count += static_cast<std::int64_t>(s.x.size());
    return count;
}

std::optional<Summary> XyPoints::RangeOf(std::vector<double> Series::*values) const
{
    Summary range;
    for (const Series& s : series_)
        for (const double value : s.*values)
            range.Add(value);
    // The result is nothing when no series holds a point.
    return range.count > 0 ? std::optional(range) : std::nullopt;
}

std::optional<Summary> XyPoints::XRange() const { return RangeOf(&Series::x); }

std::optional<Summary> XyPoints::YRange() const { return RangeOf(&Series::y); }

}  // namespace orva
