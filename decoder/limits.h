#pragma once

#include <array>
#include <optional>

#include "decoder/telemetry_record.h"

namespace orva {

// How far outside its limits a value is.
enum class LimitLevel { Within, Yellow, Red };

// What every count "beyond yellow" counts (the statistics, the passes, the
// Info tab): beyond a yellow limit, red included. A red value has left the
// yellow range on its way, and a count that left it out would shrink as
// things got worse.
inline bool BeyondYellow(LimitLevel level) { return level != LimitLevel::Within; }

// Which limit a value is beyond: its level, the side it left the range
// on and the limit itself. Within the limits `limit` is empty.
struct LimitCrossing {
    LimitLevel level = LimitLevel::Within;
    bool high = false;  // beyond a high limit, else a low one
    std::optional<double> limit;
};

// The four limits of one field; an absent one does not apply.
struct FieldLimits {
    std::optional<double> redLow, yellowLow, yellowHigh, redHigh;
    bool any() const { return redLow || yellowLow || yellowHigh || redHigh; }
    LimitLevel Check(double value) const { return Crossing(value).level; }
    // Strictly beyond a limit, red before yellow, as the grid colours it.
    LimitCrossing Crossing(double value) const;
};

struct Limits {
    std::array<FieldLimits, kFieldCount> fields;
    LimitLevel Check(int field, double value) const { return fields[static_cast<std::size_t>(field)].Check(value); }
    // The worst level among a record's fields.
    LimitLevel Worst(const TelemetryRecord& record) const;
    bool any() const;
};

}  // namespace orva
