#pragma once

#include <string>
#include <vector>

#include "tests/support/decoded_frames.h"

namespace orva::test {

// A beacon in a day's log: its mark (MarkedBeacon) and its receive time.
struct Logged {
    int mark;
    std::string stamp;  // the timestamp frame before it
};

// The beacons of a day's log as the log reader sees them, in order.
inline std::vector<Logged> LoggedIn(const std::string& log)
{
    std::vector<Logged> logged;
    for (const TelemetryRecord& record : DecodeKissLog(log).records)
        logged.push_back({static_cast<int>(record.values[0]), record.rxTimestamp});
    return logged;
}

// The marks of the beacons in a day's log, in order.
inline std::vector<int> MarksIn(const std::string& log)
{
    std::vector<int> marks;
    for (const Logged& beacon : LoggedIn(log))
        marks.push_back(beacon.mark);
    return marks;
}

// from, from + 1, ..., to.
inline std::vector<int> Counting(int from, int to)
{
    std::vector<int> marks;
    for (int m = from; m <= to; ++m)
        marks.push_back(m);
    return marks;
}

}  // namespace orva::test
