#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "timebase/timestamp_text.h"

namespace orva {

// What to fetch from the SatNOGS DB into an archive folder (orva-decode
// --satnogs-db, the window's fetch dialog).
struct ArchiveFetchRequest {
    std::string url;  // the telemetry list, https://db.satnogs.org/api/telemetry/
    std::string noradId;
    std::string token;  // sent as "Authorization: Token ..."; never printed
    std::filesystem::path archive;
    // From `since` (inclusive) to `until` (exclusive); without `since`, from
    // where the last complete run got to, without `until` up to now.
    std::optional<UtcMilliseconds> since, until;
};

}  // namespace orva
