/*
 * Turns receive times into seconds, measures where the time axis breaks between passes, and keeps
 * a ChartSeries whose keys, values and break flags sit in parallel deques beside per-block
 * summaries. Load resets the series, measures the gap rule over every row on the time axis, then
 * appends each row, so breaks are judged by the final rule. Append and DropFront must keep keys_,
 * values_, breaks_, keyed_, blocks_, lineBreaks_ and descents_ in step. Range queries map keys to
 * a run of record numbers and merge whole block summaries, except on the time axis after a time
 * went backwards, where they scan every record.
 */
#include "decoder/chart_series.h"

#include <algorithm>
#include <limits>

#include "timebase/timestamp_text.h"

namespace orva {
namespace {

// NaN marks both "no key" and "does not count"; it is always tested with std::isnan, since it
// compares unequal even to itself.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double ReceiveSeconds(std::string_view rxTimestamp)
{
    const auto time = ParseReceiveTime(rxTimestamp);
    if (!time)
        return kNone;
    // The count divided by 1000 gives seconds with the milliseconds as a fraction: a count of 1500
    // gives 1.5.
    return static_cast<double>(time->time_since_epoch().count()) / 1000.0;
}

// Steps are taken only between neighbouring readable times; a step of zero or backwards is not
// counted.
GapRule MeasureGapRule(std::span<const double> seconds)
{
    std::vector<std::int64_t> steps;
    double previous = kNone;
    for (const double key : seconds) {
        if (std::isnan(key))
            continue;
        if (!std::isnan(previous) && WholeMilliseconds(key) > WholeMilliseconds(previous))
            steps.push_back(WholeMilliseconds(key) - WholeMilliseconds(previous));
        previous = key;
    }
    // Fewer than two readable times that rise: the default rule, whose gapSeconds of 0 separates
    // nothing.
    if (steps.empty())
        return {};
    // nth_element finds the upper median without a full sort: steps of 10000, 600000, 10100 and
    // 10000 ms put 10100 at index 2, giving a spacing of 10.1 s and a gap of 50.5 s.
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return GapRuleOfSpacing(*middle);
}

GapRule GapRuleOfSpacing(std::int64_t milliseconds)
{
    const double spacing = static_cast<double>(milliseconds) / 1000.0;
    return {spacing, GapRule::kSpacings * spacing};
}

void Summary::Add(double value)
{
    min = count == 0 ? value : std::min(min, value);
    max = count == 0 ? value : std::max(max, value);
    sum += value;
    ++count;
}

void Summary::Merge(const Summary& other)
{
    if (other.count == 0)
        return;
    min = count == 0 ? other.min : std::min(min, other.min);
    max = count == 0 ? other.max : std::max(max, other.max);
    sum += other.sum;
    count += other.count;
}

// lastKey_ becomes NaN so the first record appended never starts with a break; values_ gets one
// empty deque per field.
void ChartSeries::Reset(Axis axis, std::vector<int> fields)
{
    axis_ = axis;
    fields_ = std::move(fields);
    gapRule_ = {};
    firstNumber_ = 1;
    keys_.clear();
    values_.assign(fields_.size(), {});
    breaks_.clear();
    lineBreaks_ = 0;
    lastKey_ = kNone;
    blocks_.clear();
    firstBlock_ = 0;
    keyed_.clear();
    descents_ = 0;
}

void ChartSeries::Load(const RecordStore& store, std::int32_t rows)
{
    // Reset copies fields_ into its by-value parameter before moving it back, so passing the
    // member itself works.
    Reset(axis_, fields_);
    if (axis_ == Axis::Time) {
        std::vector<double> seconds;
        seconds.reserve(static_cast<std::size_t>(std::max(0, rows)));
        for (std::int32_t r = 1; r <= rows; ++r)
            seconds.push_back(ReceiveSeconds(store.slot(r).rxTimestamp));
        gapRule_ = MeasureGapRule(seconds);
    }
    for (std::int32_t r = 1; r <= rows; ++r)
        Append(store.slot(r));
}

void ChartSeries::Append(const TelemetryRecord& record)
{
    // Numbers continue from the load: 25 records with 10 dropped leave firstNumber_ 11 and size
    // 15, so the next record is number 26.
    const std::int64_t number = firstNumber_ + size();
    const double key = axis_ == Axis::Records ? static_cast<double>(number) : ReceiveSeconds(record.rxTimestamp);
    const bool keyed = !std::isnan(key);
    const bool gap = keyed && gapRule_.Separates(lastKey_, key);
    keys_.push_back(key);
    breaks_.push_back(gap ? 1 : 0);
    lineBreaks_ += gap;
    for (std::size_t s = 0; s < fields_.size(); ++s)
        values_[s].push_back(record.values[static_cast<std::size_t>(fields_[s])]);

    // Numbers 1 to 256 fall in block 0 and 257 starts block 1; numbers rise by one per record, so
    // at most one block is added here.
    const std::int64_t block = (number - 1) / kBlock;
    if (blocks_.empty())
        firstBlock_ = block;
    if (firstBlock_ + static_cast<std::int64_t>(blocks_.size()) <= block)
        blocks_.emplace_back(columns());
    // Counted reads keys_ and values_ at this number, so the record must already be pushed above.
    Block& summaries = blocks_.back();
    for (std::size_t column = 0; column < columns(); ++column)
        if (const double v = Counted(column, number); !std::isnan(v))
            summaries[column].Add(v);

    // Only keyed records update lastKey_, so a record without a time neither breaks the line nor
    // resets the distance to the next gap.
    if (keyed) {
        descents_ += !keyed_.empty() && key < keyed_.back().key;
        keyed_.push_back({key, number});
        lastKey_ = key;
    }
}

void ChartSeries::DropFront(std::int64_t count)
{
    count = std::clamp<std::int64_t>(count, 0, size());
    for (std::int64_t i = 0; i < count; ++i) {
        lineBreaks_ -= breaks_.front();
        breaks_.pop_front();
        keys_.pop_front();
        for (auto& values : values_)
            values.pop_front();
        // keyed_ holds only keyed records, so its front is dropped only when it is the record
        // leaving; its descent to the next entry leaves the count first.
        if (!keyed_.empty() && keyed_.front().number == firstNumber_) {
            descents_ -= keyed_.size() > 1 && keyed_[1].key < keyed_[0].key;
            keyed_.pop_front();
        }
        ++firstNumber_;
    }
    // A block partly dropped stays: statistics look into it record by record.
    const std::int64_t firstHeldBlock = (firstNumber_ - 1) / kBlock;
    while (!blocks_.empty() && firstBlock_ < firstHeldBlock) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

double ChartSeries::Counted(std::size_t column, std::int64_t number) const
{
    // The number must be held: it becomes an index from the oldest record.
    const auto i = static_cast<std::size_t>(number - firstNumber_);
    const double key = keys_[i];
    // Column 0 is the key itself; a record without a key counts in no column.
    if (column == 0 || std::isnan(key))
        return key;
    const double value = values_[column - 1][i];
    // Infinities are turned into NaN so they count nowhere.
    return std::isfinite(value) ? value : kNone;
}

Summary ChartSeries::Aggregate(std::size_t column, std::int64_t first, std::int64_t last) const
{
    Summary total;
    std::int64_t number = first;
    // For first 100 and last 700, records 100 to 256 are added one by one, block 1 is merged
    // whole, and 513 to 700 go one by one because block 2 runs to 768.
    while (number <= last) {
        const std::int64_t block = (number - 1) / kBlock;
        const std::int64_t blockFirst = block * kBlock + 1, blockLast = blockFirst + kBlock - 1;
        // A partly dropped front block never passes this test, since first is at least
        // firstNumber_ and thus past its first number.
        if (number == blockFirst && blockLast <= last) {
            // Whole and held: its summary stands for its records.
            total.Merge(blocks_[static_cast<std::size_t>(block - firstBlock_)][column]);
            number = blockLast + 1;
            continue;
        }
        for (const std::int64_t end = std::min(last, blockLast); number <= end; ++number)
            if (const double v = Counted(column, number); !std::isnan(v))
                total.Add(v);
    }
    return total;
}

std::optional<Summary> ChartSeries::KeyRange() const
{
    if (keys_.empty())
        return std::nullopt;
    // Column 0 summarizes the keys, so its count is 0 when no record has one.
    const Summary keys = Aggregate(0, firstNumber_, firstNumber_ + size() - 1);
    return keys.count ? std::optional(keys) : std::nullopt;
}

std::optional<Summary> ChartSeries::DataRange() const
{
    if (keys_.empty())
        return std::nullopt;
    Summary all;
    // Columns from 1 skip the keys and merge every series into one span.
    for (std::size_t column = 1; column < columns(); ++column)
        all.Merge(Aggregate(column, firstNumber_, firstNumber_ + size() - 1));
    return all.count ? std::optional(all) : std::nullopt;
}

std::optional<std::pair<std::int64_t, std::int64_t>> ChartSeries::NumbersIn(double low, double high) const
{
    if (axis_ == Axis::Records) {
        // Keys here are whole numbers, so [10.2, 20.7] over held 11 to 100 gives 11 to 20; the
        // negated test also turns away NaN bounds.
        const double first = std::max(std::ceil(low), static_cast<double>(firstNumber_));
        const double last = std::min(std::floor(high), static_cast<double>(firstNumber_ + size() - 1));
        if (!(first <= last))
            return std::nullopt;
        return std::pair{static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
    }
    // Times in order: the keyed records in the range are a run of keyed_,
    // and the records between its ends that have a key lie in the range too.
    const auto begin = std::lower_bound(keyed_.begin(), keyed_.end(), low,
                                        [](const Keyed& k, double key) { return k.key < key; });
    const auto end = std::upper_bound(begin, keyed_.end(), high,
                                      [](double key, const Keyed& k) { return key < k.key; });
    if (begin == end)
        return std::nullopt;
    return std::pair{begin->number, std::prev(end)->number};
}

std::vector<Summary> ChartSeries::StatisticsIn(double low, double high) const
{
    std::vector<Summary> statistics(fields_.size());
    // The negated range test below also skips records whose key is NaN.
    if (axis_ == Axis::Time && descents_ > 0) {
        for (std::int64_t i = 0; i < size(); ++i) {
            const double key = keys_[static_cast<std::size_t>(i)];
            if (!(key >= low && key <= high))
                continue;
            for (std::size_t s = 0; s < fields_.size(); ++s)
                if (const double v = Counted(s + 1, firstNumber_ + i); !std::isnan(v))
                    statistics[s].Add(v);
        }
        return statistics;
    }
    const auto numbers = NumbersIn(low, high);
    if (!numbers)
        return statistics;
    for (std::size_t s = 0; s < fields_.size(); ++s)
        statistics[s] = Aggregate(s + 1, numbers->first, numbers->second);
    return statistics;
}

std::int64_t ChartSeries::CountIn(double low, double high) const
{
    if (axis_ == Axis::Time && descents_ > 0)
        return std::count_if(keys_.begin(), keys_.end(), [&](double key) { return key >= low && key <= high; });
    const auto numbers = NumbersIn(low, high);
    // Counting column 0 over the run skips the records in it that have no key.
    return numbers ? Aggregate(0, numbers->first, numbers->second).count : 0;
}

std::int64_t ChartSeries::Thin(std::size_t series, std::int64_t from, std::int64_t bucket, std::vector<double>& keys,
                               std::vector<double>& values) const
{
    bucket = std::max<std::int64_t>(1, bucket);
    // The key of the record before `from`, for the first gap's halfway point.
    double previous = kNone;
    // Searches back to the nearest keyed record before `from`, which the first break needs for its
    // halfway point.
    for (std::int64_t i = from - 1; i >= 0 && std::isnan(previous); --i)
        previous = key(i);
    std::int64_t low = -1, high = -1;  // in the bucket open now
    std::int64_t bucketStart = from;
    auto flush = [&] {
        if (low < 0)
            return;
        // Lowest and highest are emitted in record order, so the points keep the order they came
        // in, and only once when they are the same record.
        for (const std::int64_t i : {std::min(low, high), std::max(low, high)}) {
            keys.push_back(key(i));
            values.push_back(value(series, i));
            if (low == high)
                break;
        }
        low = high = -1;
    };
    std::int64_t openBucket = -1;
    for (std::int64_t i = from; i < size(); ++i) {
        const double k = key(i);
        if (std::isnan(k))
            continue;
        // Buckets are cut by record number from the load, not by index, so they stay put when old
        // records are dropped.
        const std::int64_t id = (firstNumber_ + i - 1) / bucket;
        if (id != openBucket || breaksBefore(i)) {
            flush();
            openBucket = id;
            bucketStart = i;
        }
        if (breaksBefore(i)) {
            // The NaN point sits between the two keys: 100 and 400 give 250; with no earlier keyed
            // record it sits half a gap before this one.
            keys.push_back(((std::isnan(previous) ? k - gapRule_.gapSeconds : previous) + k) / 2);
            values.push_back(kNone);
        }
        previous = k;
        const double v = value(series, i);
        // With one record per bucket every keyed record is kept, even a non-finite value; wider
        // buckets skip such values in their lowest and highest.
        if (bucket == 1) {
            keys.push_back(k);
            values.push_back(v);
            continue;
        }
        if (!std::isfinite(v))
            continue;
        if (low < 0 || v < value(series, low))
            low = i;
        if (high < 0 || v > value(series, high))
            high = i;
    }
    flush();
    // The index of the last bucket's first keyed record, or `from` when none had a key.
    return bucketStart;
}

}  // namespace orva
