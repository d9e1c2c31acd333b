#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoder/chart_series.h"
#include "decoder/limits.h"
#include "decoder/telemetry_record.h"

namespace orva {

// The values a pass report gives the range of: bus and battery voltages
// and the board temperatures.
inline constexpr std::array<int, 6> kPassFields = {11, 21, 22, 16, 23, 32};

// A pass: a run of records whose neighbours are at most the gap of the time
// axis apart (GapRule, the rule the chart breaks its line by). A record
// whose time cannot be read stays in the pass it came in.
struct Pass {
    std::int64_t firstRecord = 0;  // record numbers, counted from 1
    std::int64_t lastRecord = 0;
    double start = 0;  // receive times in seconds since 1970 (UTC) of its
    double end = 0;    // first and last record with a readable time
    std::int64_t frames = 0;
    std::array<Summary, kPassFields.size()> ranges{};  // of each of kPassFields
    std::int64_t beyondYellow = 0;  // records whose worst value is beyond a yellow limit, not a red one
    std::int64_t beyondRed = 0;     // records with a value beyond a red limit

    double durationSeconds() const { return end - start; }
    // The beacons' rate: the steps between the frames per minute; 0 for a
    // pass of one frame.
    double framesPerMinute() const;
};

// Gathers records one at a time, in order, and splits them into passes at
// the end, when the gap rule can be measured over all of them. Keeps a few
// numbers per record, not the records.
class PassFinder {
public:
    explicit PassFinder(const Limits* limits = nullptr) : limits_(limits) {}

    void Add(const TelemetryRecord& record);
    std::vector<Pass> Passes() const;
    bool limited() const { return limits_ != nullptr; }

private:
    struct Seen {
        double seconds;
        std::array<double, kPassFields.size()> values;
        LimitLevel worst;
    };

    const Limits* limits_;
    std::vector<Seen> seen_;
};

}  // namespace orva
