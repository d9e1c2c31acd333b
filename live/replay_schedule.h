#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "timebase/timestamp_text.h"

namespace orva {

// A replay never keeps its clients waiting longer than this between two
// beacons, whatever the gap in the recording (the next pass, a night).
inline constexpr std::chrono::seconds kLongestReplayWait{10};

using ReplayWait = std::chrono::microseconds;

// The wait before each beacon of a recording played back `speed` times as
// fast, the beacons in the order they are sent with their recorded times.
// The first beacon goes at once. A beacon goes its recorded distance after
// the last one before it that had a readable time, divided by `speed` and
// at most kLongestReplayWait; one without a readable time goes at once.
// Microseconds, so that rounding adds up to nothing over a long recording.
std::vector<ReplayWait> ReplayWaits(const std::vector<std::optional<UtcMilliseconds>>& times, double speed);

}  // namespace orva
