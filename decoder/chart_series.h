#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "decoder/record_store.h"
#include "decoder/telemetry_record.h"

namespace orva {

// Seconds since 1970 of a receive time; NaN when it cannot be read.
double ReceiveSeconds(std::string_view rxTimestamp);

// Receive times are whole milliseconds; seconds as doubles are not quite
// (10.1 is 10.0999...), so spacings are compared in milliseconds, where
// five spacings of 10.1 s are 50.5 s exactly.
inline std::int64_t WholeMilliseconds(double seconds) { return std::llround(seconds * 1000); }

// Where the time axis breaks the line: between neighbouring records more
// than a few typical spacings apart. A pass is a run of records whose
// neighbours are at most the gap apart.
struct GapRule {
    static constexpr double kSpacings = 5;
    // The median of the steps between neighbours: a pass's own rhythm,
    // whatever the gaps between passes. 0 when there is no step to measure.
    double typicalSpacing = 0;
    // 0 when nothing can be measured: then nothing is a gap.
    double gapSeconds = 0;

    // True when records at `before` and `after` (seconds, NaN for none)
    // belong to different passes.
    bool Separates(double before, double after) const
    {
        return gapSeconds > 0 && !std::isnan(before)
            && WholeMilliseconds(after) - WholeMilliseconds(before) > WholeMilliseconds(gapSeconds);
    }
};

// The rule for records received at these times (seconds, NaN for none), in
// record order.
GapRule MeasureGapRule(std::span<const double> seconds);
// The rule for a typical spacing of so many milliseconds.
GapRule GapRuleOfSpacing(std::int64_t milliseconds);

// Smallest, largest, sum and count of the numbers counted.
struct Summary {
    double min = 0;
    double max = 0;
    double sum = 0;
    std::int64_t count = 0;

    void Add(double value);
    void Merge(const Summary& other);
    double mean() const { return sum / static_cast<double>(count); }
};

// What a chart draws of some fields over a store's records: the key of each
// record along the axis, each field's values, where the line breaks between
// passes, and the statistics of any stretch of keys, without looking at
// every record in it.
//
// Keys on the records axis are record numbers counted from the first record
// of the load, so they stay put when the oldest records are dropped: after
// DropFront(10) the oldest record held has key 11 (firstNumber()). On the
// time axis a key is the receive time in seconds; a record whose time
// cannot be read has none (NaN) and counts in no statistics.
//
// Values count in statistics and ranges only where they are finite and the
// record has a key. Records are summed in blocks of kBlock as they come, so
// statistics of a stretch cost O(stretch / kBlock + 2 kBlock) and appending
// a record O(1). Statistics on the time axis rely on times that never go
// backwards; where they do, they fall back to looking at every record.
class ChartSeries {
public:
    enum class Axis { Records, Time };
    static constexpr std::int64_t kBlock = 256;

    // Nothing held, these fields (indices into TelemetryRecord::values),
    // along this axis.
    void Reset(Axis axis, std::vector<int> fields);
    // Holds the store's records 1 to `rows` from scratch; on the time axis
    // the gap rule is measured over them first and then kept for records
    // appended later.
    void Load(const RecordStore& store, std::int32_t rows);
    // One more record, after the newest.
    void Append(const TelemetryRecord& record);
    // Lets go of the `count` oldest records (all of them at most).
    void DropFront(std::int64_t count);

    Axis axis() const { return axis_; }
    const std::vector<int>& fields() const { return fields_; }
    std::int64_t size() const { return static_cast<std::int64_t>(keys_.size()); }
    // Number of the oldest record held, counted from 1 since the load.
    std::int64_t firstNumber() const { return firstNumber_; }

    // Of the record `i` places after the oldest held (0 to size() - 1):
    double key(std::int64_t i) const { return keys_[static_cast<std::size_t>(i)]; }
    double value(std::size_t series, std::int64_t i) const { return values_[series][static_cast<std::size_t>(i)]; }
    // Whether the line breaks before it: a gap between passes.
    bool breaksBefore(std::int64_t i) const { return breaks_[static_cast<std::size_t>(i)] != 0; }

    const GapRule& gapRule() const { return gapRule_; }
    // Line breaks among the records held.
    int lineBreaks() const { return lineBreaks_; }

    // The smallest and largest key held; nothing when no record has one.
    std::optional<Summary> KeyRange() const;
    // The span of every value of every series held; nothing when none counts.
    std::optional<Summary> DataRange() const;
    // Per series, the values of the records whose keys lie in [low, high].
    std::vector<Summary> StatisticsIn(double low, double high) const;
    // How many records have keys in [low, high].
    std::int64_t CountIn(double low, double high) const;

    // The line of a series from held record `from` on, as points to draw:
    // with `bucket` 1 every record that has a key; with more, only the
    // lowest and highest finite value of each `bucket` records (counted
    // from the load, so the buckets stay put as records come and go), in
    // the order they came. A gap between passes ends a bucket and puts a
    // NaN point halfway into it, where a line stops. Returns where the last
    // bucket starts: the points from there on change as records come.
    std::int64_t Thin(std::size_t series, std::int64_t from, std::int64_t bucket, std::vector<double>& keys,
                      std::vector<double>& values) const;

private:
    struct Keyed {
        double key;
        std::int64_t number;
    };
    // One summary per column: the keys, then each series.
    using Block = std::vector<Summary>;

    std::size_t columns() const { return fields_.size() + 1; }
    // The column's value of record `number`, NaN where it does not count.
    double Counted(std::size_t column, std::int64_t number) const;
    // The column's summary over records first to last (numbers, held).
    Summary Aggregate(std::size_t column, std::int64_t first, std::int64_t last) const;
    // The held records whose keys lie in [low, high], as first and last number.
    std::optional<std::pair<std::int64_t, std::int64_t>> NumbersIn(double low, double high) const;

    Axis axis_ = Axis::Records;
    std::vector<int> fields_;
    GapRule gapRule_;
    std::int64_t firstNumber_ = 1;
    std::deque<double> keys_;
    std::vector<std::deque<double>> values_;  // per series
    std::deque<char> breaks_;
    int lineBreaks_ = 0;
    double lastKey_ = 0;  // the newest key appended; NaN before any
    std::deque<Block> blocks_;
    std::int64_t firstBlock_ = 0;  // the block of blocks_.front()
    std::deque<Keyed> keyed_;  // the records with a key, oldest first
    std::int64_t descents_ = 0;  // neighbours in keyed_ whose key goes backwards
};

}  // namespace orva
