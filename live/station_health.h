#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/alarm_watch.h"
#include "decoder/limits.h"
#include "decoder/telemetry_record.h"
#include "timebase/timestamp_text.h"

namespace orva {

// One forwarder's outbox as a monitor sees it.
struct OutboxHealth {
    std::string forwarder;  // "sids", "influx", "notify"
    bool usable = false;  // false while the outbox cannot be opened
    std::uint64_t items = 0;  // not yet accepted by the server (0 while not usable)
    std::uint64_t rejected = 0;  // refused by the server and set aside, this run
};

// How a live station is doing, taken at one moment: what a monitoring
// system scrapes and a status page shows. Counts are of this run.
struct StationHealth {
    bool connected = false;
    std::int64_t framesReceived = 0;  // beacons
    std::int64_t framesLogged = 0;  // of those, written to the day's log
    std::int64_t framesNotLogged = 0;  // of those, that could not be written
    std::int64_t reconnects = 0;  // connections made after the first one
    // The latest beacon: its receive time and record; absent before the first.
    std::optional<UtcMilliseconds> lastFrameTime;
    std::optional<TelemetryRecord> lastRecord;
    std::vector<OutboxHealth> outboxes;  // the forwarders in use, in a fixed order
    // The limits watched (none: an empty Limits) and, for each field with a
    // limit, the state the alarms last announced (after --alarm-persist).
    Limits limits;
    std::array<AlarmState, kFieldCount> announced{};
    bool silent = false;  // a SILENT alarm stands
};

}  // namespace orva
