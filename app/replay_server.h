#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/decode_options.h"
#include "live/replay_beacons.h"

namespace orva {

// The line printed for a beacon sent: its recorded time ("2026-12-12
// 09:52:05.123 UTC", or the text the file gave when it is no time) and how
// many beacons went out so far, "  #17".
std::string ReplayLine(const ReplayBeacon& beacon, std::int64_t number);

// orva-decode --serve: reads the FILEs and plays their beacons back to KISS
// clients until the last was sent, or SIGINT or SIGTERM. Exit status 0
// then; 1 when a FILE cannot be read, holds no beacon, or the address
// cannot be listened on.
int RunReplayServer(const ServeOptions& serve, const std::vector<std::string>& files,
                    std::optional<SourceKind> forcedKind, int& argc, char** argv);

}  // namespace orva
