#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "decoder/limits.h"
#include "decoder/telemetry_record.h"

namespace orva {

struct FieldStatistics {
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    double sum = 0;
    double last = 0;
    std::int64_t outsideYellow = 0;  // records beyond a yellow limit (red ones included)
    std::int64_t outsideRed = 0;
};

// Minimum, maximum, mean and last value of every field, and how many
// records broke each field's limits, gathered one record at a time.
class StatisticsGatherer {
public:
    explicit StatisticsGatherer(const Limits* limits = nullptr) : limits_(limits) {}

    void Add(const TelemetryRecord& record);

    std::int64_t records() const { return records_; }
    // Records with at least one value beyond a red limit.
    std::int64_t recordsOutsideRed() const { return recordsOutsideRed_; }
    const FieldStatistics& field(int i) const { return fields_[static_cast<std::size_t>(i)]; }
    double Mean(int i) const { return records_ == 0 ? 0 : field(i).sum / static_cast<double>(records_); }

    // A table with a line per field: caption, unit, minimum, maximum, mean,
    // the last record's value as the grid shows it, and with limits the
    // records beyond yellow and red.
    std::string Report(char decimalSeparator) const;

private:
    const Limits* limits_;
    std::array<FieldStatistics, kFieldCount> fields_{};
    std::int64_t records_ = 0;
    std::int64_t recordsOutsideRed_ = 0;
};

}  // namespace orva
