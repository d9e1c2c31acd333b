#pragma once

#include <chrono>
#include <ostream>
#include <string>

#include "app/decode_options.h"

namespace orva {

// Back-filling InfluxDB from archives: the points of a line-protocol file
// go to the write endpoint 1,000 to a request, in order, judged as the live
// forwarder judges them. A server that is away, does not answer in whole
// within `answer`, answers 5xx, asks for a pause (408, 429: its Retry-After
// is honoured) or refuses every point alike (401, 403, 404: a wrong token or
// database) is tried again after waits from `firstWait`, doubling, for
// `patience` in all; what it answered is said once. A request refused for
// its points (400, 413, 422) is sent again point by point, so only the
// points the server will not take are left out, each named on `err`. Each
// point gets its own time (InfluxPointTimes), so sending the same points
// twice changes nothing in the database.
struct InfluxWaits {
    std::chrono::milliseconds answer{10'000};
    std::chrono::milliseconds firstWait{1'000};
    std::chrono::milliseconds patience{300'000};
};

// 0 when every point was accepted, after saying how many; 1, after saying
// how many were not, otherwise.
int SendInfluxLines(const InfluxTarget& target, const std::string& linesPath, std::ostream& err,
                    const InfluxWaits& waits = {});

}  // namespace orva
