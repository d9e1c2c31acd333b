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
// A value that is not a number is left out. "stations", an integer, is how
// many stations heard the beacon, where the source says.
//
// The time is the receive time in milliseconds times 10^6, plus, for the
// records that follow one another within one millisecond, each one's place
// among them (0, 1, 2 ... nanoseconds: InfluxPointTimes). InfluxDB merges
// the fields of points with the same series and time, so two beacons of one
// millisecond would otherwise become one point mixed of both; and the same
// records in the same order get the same times, so sending them again
// changes nothing.

// The times of points made one after another, in the order their records
// were received (live) or are read (a day's log).
class InfluxPointTimes {
public:
    // `nanoseconds` is a point's time as InfluxPoint makes it; the time it
    // gets: that plus how many points before it, one after another, had it too.
    long long Next(long long nanoseconds);

private:
    long long last_ = -1;
    long long place_ = 0;
};

// The point of one record; nothing when its receive time cannot be read (a
// point needs its time). An outbox item is the point alone: the outbox
// keeps the line breaks. Its time is its millisecond.
std::optional<std::string> InfluxPoint(const TelemetryRecord& record, std::string_view station);
// The same with its own time from `times`.
std::optional<std::string> InfluxPoint(const TelemetryRecord& record, std::string_view station,
                                       InfluxPointTimes& times);
// Gives a point made by InfluxPoint (a line, without its line break) its
// own time from `times`; false when its last field is no time.
bool GiveOwnTime(std::string& point, InfluxPointTimes& times);

// The same as a line of a file, ending "\n".
std::optional<std::string> InfluxLine(const TelemetryRecord& record, std::string_view station);

// A tag value as line protocol needs it: commas, spaces and equals signs
// escaped with a backslash.
std::string EscapeInfluxTag(std::string_view text);

}  // namespace orva
