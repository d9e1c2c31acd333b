#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "app/decode_options.h"

namespace orva {

// Back-filling InfluxDB from archives: the points of a line-protocol file
// go to the write endpoint 1,000 to a request, in order. A server that is
// away, does not answer within `answer` or answers 5xx is tried again after
// waits from `firstWait`, doubling, for `patience` in all. A request that
// is refused (4xx) is sent again point by point, so only the points the
// server will not take are left out, each named on `err`. Sending the same
// points twice changes nothing in the database: a point is its time and tags.
struct InfluxWaits {
    std::chrono::milliseconds answer{10'000};
    std::chrono::milliseconds firstWait{1'000};
    std::chrono::milliseconds patience{300'000};
};

// 0 when every point was accepted; 1, after saying how many were not, otherwise.
int SendInfluxLines(const InfluxTarget& target, const std::string& linesPath, std::ostream& err,
                    const InfluxWaits& waits = {});

}  // namespace orva
