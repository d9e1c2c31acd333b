/*
 * Turns the recorded receive times into per-beacon waits, measured in microseconds, for a replay
 * at a given speed.
 */
#include "live/replay_schedule.h"

#include <algorithm>
#include <cmath>

namespace orva {

std::vector<ReplayWait> ReplayWaits(const std::vector<std::optional<UtcMilliseconds>>& times, double speed)
{
    // The cap in microseconds as a double, so it compares directly with recorded / speed: 10 s
    // gives 10,000,000.
    constexpr double kLongest = std::chrono::duration<double, std::micro>(kLongestReplayWait).count();
    std::vector<ReplayWait> waits;
    waits.reserve(times.size());
    std::optional<UtcMilliseconds> lastKnown;
    for (const std::optional<UtcMilliseconds>& time : times) {
        // lastKnown advances only on timed beacons: times 0 ms, none, 3000 ms at speed 2 give
        // waits 0, 0, 1,500,000 µs.
        if (!time || !lastKnown) {
            waits.emplace_back(0);
        } else {
            const double recorded = std::chrono::duration<double, std::micro>(*time - *lastKnown).count();
            // Out of order only when the recording's clock stepped back: no wait then.
            const double wait = std::clamp(recorded / speed, 0.0, kLongest);
            waits.emplace_back(std::llround(wait));
        }
        if (time)
            lastKnown = time;
    }
    return waits;
}

}  // namespace orva
