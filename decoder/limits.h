#pragma once

#include <array>
#include <optional>

#include "decoder/telemetry_record.h"

namespace orva {

// How far outside its limits a value is.
enum class LimitLevel { Within, Yellow, Red };

// The four limits of one field; an absent one does not apply.
struct FieldLimits {
    std::optional<double> redLow, yellowLow, yellowHigh, redHigh;
    bool any() const { return redLow || yellowLow || yellowHigh || redHigh; }
    LimitLevel Check(double value) const;
};

struct Limits {
    std::array<FieldLimits, kFieldCount> fields;
    LimitLevel Check(int field, double value) const { return fields[static_cast<std::size_t>(field)].Check(value); }
    // The worst level among a record's fields.
    LimitLevel Worst(const TelemetryRecord& record) const;
    bool any() const;
};

}  // namespace orva
