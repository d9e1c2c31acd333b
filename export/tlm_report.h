#pragma once

#include <array>
#include <ostream>
#include <string>

#include "decoder/telemetry_record.h"

namespace orva {

// What the operator sees of the record on display: the time-span line and
// the text of every value box.
struct GridSnapshot {
    std::string timeSpan;
    std::array<std::string, kFieldCount> texts;
};

// Title, a rule of 53 "=", the time span, then "caption: text unit" for
// every field; lines end CR LF.
void WriteTlmReport(std::ostream& out, const GridSnapshot& grid);

}  // namespace orva
