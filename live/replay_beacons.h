#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "sources/open_files.h"
#include "timebase/timestamp_text.h"

namespace orva {

// A recorded beacon as a replay sends it.
struct ReplayBeacon {
    std::string receiveTime;  // as the file gives it
    std::optional<UtcMilliseconds> time;  // nothing when the text cannot be read as a time
    std::string payload;  // the 272 bytes
};

struct ReplayRecording {
    std::vector<ReplayBeacon> beacons;  // in the order they are to be sent
    std::vector<Status> failures;  // files that could not be read, or not to their end
};

// Every beacon of the files in time order. Equal times keep the order of
// the files, then of each file. A beacon without a readable time stays
// behind the beacon before it in its file (at the head of a file, before
// the file's first readable one), so that it keeps its place in the pass.
// `forcedKind` reads every file with one reader; without it the name
// decides (SourceKindForPath).
ReplayRecording ReadRecording(const std::vector<std::string>& paths, std::optional<SourceKind> forcedKind);

// The recorded times, for ReplayWaits.
std::vector<std::optional<UtcMilliseconds>> TimesOf(const std::vector<ReplayBeacon>& beacons);

}  // namespace orva
