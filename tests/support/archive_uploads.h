#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "decoder/hex_text.h"
#include "examples/sample_data.h"
#include "timebase/timestamp_text.h"

namespace orva::test {

// A SatNOGS archive's day file of the sample beacons of `shape`, each
// uploaded by every one of `stations`, the k-th of them k + 1 seconds after
// our own log's time, as "time|HEX||observer" lines, newest first.
inline std::string ArchiveDayFile(const samples::SampleShape& shape, const std::vector<std::string>& stations)
{
    std::vector<std::string> lines;
    for (int i = 0; i < shape.frames; ++i) {
        const std::chrono::sys_seconds time = samples::SampleTime(shape, i);
        std::string hex;
        for (const char byte : samples::SampleBeacon(i, time))
            AppendByteHex(hex, static_cast<std::uint8_t>(byte));
        for (std::size_t k = 0; k < stations.size(); ++k)
            lines.push_back(FormatTimestamp(time + std::chrono::seconds(k + 1)) + "|" + hex + "||" + stations[k]);
    }
    std::string text;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        text += *line + "\n";
    return text;
}

}  // namespace orva::test
