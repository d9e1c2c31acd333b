#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orva {

// The station for SiDS forwarding from the window: all five keys, each valid.
struct SidsKeys {
    std::string url;  // SIDS_URL: http:// or https://
    long long noradId = 0;  // NORAD_ID: a whole number above 0
    std::string callsign;  // CALLSIGN
    double latitude = 0;  // LATITUDE: degrees, -90 to 90, north positive
    double longitude = 0;  // LONGITUDE: degrees, -180 to 180, east positive

    bool operator==(const SidsKeys&) const = default;
};

// What conf.ini can set. Unset members keep the program's defaults.
struct ConfIni {
    std::optional<std::string> imagePath;  // prefix of screenshot file names
    std::optional<std::string> logDir;  // LOG_DIR: folder of the day's KISS logs; empty keeps the default
    std::string server;  // KISS server host
    std::int32_t port = 0;  // KISS server port
    bool screenshotButton = true;  // SCREENSHOT=YES shows it, anything else hides it
    int reconnectSeconds = 0;  // RECONNECT: the longest wait before retrying a dropped connection; 0 never
    bool chartAxisTime = false;  // CHART_AXIS = TIME: charts start along UTC time
    // "[server:port]" once a TCP_SERVER or TCP_PORT line was read, the
    // server as QuotedInput shows it; empty before.
    std::string serverCaption;
    // Forwarding from the window, off unless set. SiDS needs all five keys;
    // with some missing or invalid, `sids` stays empty and `sidsProblem`
    // says why, for the user to read once.
    std::optional<SidsKeys> sids;
    std::string sidsProblem;
    std::string influxUrl;  // INFLUX_URL; its token comes from ORVA_INFLUX_TOKEN only
    std::string influxProblem;  // why INFLUX_URL was not taken, for the user to read once
    // OUTBOX_LIMIT: the MB each outbox may hold, as orva-decode's
    // --outbox-limit; unset keeps the same default.
    std::optional<std::int32_t> outboxLimitMb;
    // CALLSIGN, with or without SiDS: our station, which heard the beacons
    // of our own logs.
    std::string callsign;
    std::string outboxLimitProblem;  // why OUTBOX_LIMIT was not taken, for the user to read once
};

// The most MB an outbox limit may name, on the command line and in conf.ini.
inline constexpr std::int32_t kMaxOutboxLimitMb = 1 << 24;

// "http://HOST..." or "https://HOST..." (the scheme in any case): the only
// servers anything is forwarded to.
bool IsHttpUrl(std::string_view url);

// Reads "KEY = value" lines; keys in any case, values as written (file
// paths are case-sensitive here). Lines end at CR LF, CR or LF. Empty lines,
// lines starting with "#" or ";", lines without "=", unknown keys and ports
// that are not whole numbers are skipped. A "#" or ";" after a blank ends a
// value with a comment, except in IMAGE_PATH and LOG_DIR, whose folders may
// hold either. A key given twice keeps its last value.
ConfIni ParseConfIni(std::string_view text);

// conf.ini is a handful of lines; anything larger is not one.
inline constexpr std::size_t kMaxConfIniBytes = 64 * 1024;

struct ConfIniFile {
    ConfIni conf;
    // Why the defaults were kept, as the user reads it (Describe() of
    // the failure, then what it means); empty when the file was read.
    std::string problem;
};

// Reads and parses a conf.ini file. A missing, unreadable or oversized file
// leaves every default and says why.
ConfIniFile ReadConfIni(const std::string& path);

}  // namespace orva
