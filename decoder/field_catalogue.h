#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "decoder/telemetry_record.h"

namespace orva {

enum class Rendering {
    States,      // a short list of codes with their state texts
    FixedPoint,  // "0.00##"
    Whole,       // plain decimal
};

struct FieldState {
    double code;
    std::string_view text;
};

struct FieldInfo {
    std::string_view caption;
    std::string_view unit;  // empty for fields without a unit
    Rendering rendering;
    std::vector<FieldState> states;  // only for Rendering::States
};

// The 64 fields in record order: the operator's vocabulary on the grid, in
// chart titles and in every export.
const std::array<FieldInfo, kFieldCount>& FieldCatalogue();

}  // namespace orva
