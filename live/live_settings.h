#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "config/conf_ini.h"
#include "station/sids.h"

namespace orva {

// Alarms raised by records received live; never by files.
struct AlarmSettings {
    std::string limitsPath;  // --limits; empty: no limit is watched
    int persist = 1;  // --alarm-persist: records in a row a new state must hold
    std::string program;  // --on-alarm, an absolute path; empty: none is run
    std::optional<std::chrono::milliseconds> silence;  // --silence-alarm
    std::string notifyUrl;  // --notify: each alarm POSTed there, through an outbox
};

// --influx: every record as a point in InfluxDB, through the write endpoint
// of InfluxDB 1.x that 2.x and 3.x also take (http://HOST:8086/write?db=NAME).
struct InfluxTarget {
    std::string url;
    // --influx-token; empty: ORVA_INFLUX_TOKEN from the environment, where a
    // token stays out of the process list. Never printed.
    std::string token;

    bool operator==(const InfluxTarget&) const = default;
};

// The token for InfluxDB: --influx-token, else ORVA_INFLUX_TOKEN; may be empty.
inline std::string InfluxToken(const InfluxTarget& target)
{
    if (!target.token.empty())
        return target.token;
    const char* fromEnvironment = std::getenv("ORVA_INFLUX_TOKEN");
    return fromEnvironment ? fromEnvironment : "";
}

// Live reception, by orva-decode --connect or by the window: the same
// settings, from the options or from conf.ini.
struct LiveSettings {
    std::string host;
    int port = 0;
    std::string logDir;  // empty: not given; orva-decode then takes DayLogFolder (config/program_folders.h)
    int reconnectSeconds = 10;  // the longest wait: the first after 1 s, doubling; 0 ends at the first loss
    std::optional<SidsStation> sids;  // --sids and its station: every beacon goes to a SiDS server
    bool sidsDryRun = false;  // --sids-dry-run: print the requests instead of sending them
    std::uint64_t outboxLimitBytes = std::uint64_t{512} << 20;  // --outbox-limit MB
    AlarmSettings alarms;
    std::optional<InfluxTarget> influx;  // --influx: every record goes to InfluxDB through the outbox
    std::string influxStation;  // --callsign: the points' station tag
    std::string station;  // our callsign (--callsign, CALLSIGN): who heard the live beacons; empty: unknown
};

// The window's live settings from its conf.ini: the server, and forwarding
// to SiDS and InfluxDB when its keys ask for it (the token from the
// environment, the outbox limit orva-decode's default). `logDir` is the
// folder of the day's logs.
LiveSettings LiveSettingsFromConf(const ConfIni& conf, const std::string& logDir);

}  // namespace orva
