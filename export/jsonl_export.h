#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "decoder/record_store.h"

namespace orva {

// JSON Lines, for notebooks, dashboards and databases: one object per
// record, "time" (ISO 8601 UTC with milliseconds, or null when the receive
// time cannot be read), "record" (counted from 1), "heard_by" (the stations
// that heard the beacon, earliest first; empty when the source does not
// say), then every field under
// the snake_case form of its caption, in field order, as the number the
// CSV shows (15 significant digits; whole numbers and state codes without
// a fraction). A state field also has "<key>_text", its name (null for a
// code without one).

// The key of each field: "System Mode" is "system_mode", "3.3V Voltage"
// is "3_3v_voltage".
const std::array<std::string, kFieldCount>& JsonFieldKeys();

// One record's line, ending "\n", appended to `line`.
void AppendJsonLine(std::string& line, const TelemetryRecord& record, std::int64_t number);

// Records 1..rows.
void WriteJsonLinesExport(std::ostream& out, const RecordStore& store, std::int32_t rows);
// The records with these numbers.
void WriteJsonLinesExport(std::ostream& out, const RecordStore& store, std::span<const std::int32_t> numbers);

// The keys as a Markdown table (key, field, unit, values), for the README.
std::string JsonKeysTable();

}  // namespace orva
