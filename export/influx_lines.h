#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "decoder/telemetry_record.h"

namespace orva {

// Records as InfluxDB line protocol, for dashboards (Grafana): measurement
// "orva_kx", the tag "station=<callsign>" when a callsign is given, one field
// per value under its JSON Lines key, and the receive time in nanoseconds.
// Each field always has one type, so that a database never refuses a point
// for a type it saw before: whole-number fields are integers ("42i"), other
// numbers floats, and a state field is its code as an integer plus
// "<key>_text", its name as a string (left out for a code without a name).
// A value that is not a number is left out.
//
// The time is the receive time in milliseconds times 10^6: two records
// received within one millisecond are one point to the database, the later
// one overwriting the earlier.

// The point of one record; nothing when its receive time cannot be read (a
// point needs its time). An outbox item is the point alone: the outbox
// keeps the line breaks.
std::optional<std::string> InfluxPoint(const TelemetryRecord& record, std::string_view station);

// The same as a line of a file, ending "\n".
std::optional<std::string> InfluxLine(const TelemetryRecord& record, std::string_view station);

// A tag value as line protocol needs it: commas, spaces and equals signs
// escaped with a backslash.
std::string EscapeInfluxTag(std::string_view text);

}  // namespace orva
