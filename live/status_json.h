#pragma once

#include <string>

#include "live/station_health.h"
#include "timebase/timestamp_text.h"

namespace orva {

// The station's status as one JSON object, for the status page and for
// scripts: the latest record as its JSON Lines object (no field keys before
// the first beacon), and beside its keys
//   "connected", "frames_received", "frames_logged", "frames_not_logged",
//   "reconnects", "silent",
//   "last_frame_age_seconds"  since the latest beacon at `now`, or null;
//   "alarms"    the fields beyond a limit in the latest record, red first:
//               {"field": key, "caption", "state": "RED_HIGH" as the ALARM
//               lines name it, "announced": the state the alarms last
//               announced, "value", "text", "unit", "limit"};
//   "levels"    key -> "red" or "yellow" for the same fields;
//   "display"   key -> the value as the window shows it (null: no text);
//   "outboxes"  [{"forwarder", "usable", "items", "rejected"}].
std::string StatusJson(const StationHealth& health, UtcMilliseconds now);

}  // namespace orva
