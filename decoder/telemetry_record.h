#pragma once

#include <array>
#include <string>
#include <vector>

namespace orva {

inline constexpr int kFieldCount = 64;

// One decoded beacon frame.
struct TelemetryRecord {
    std::array<double, kFieldCount> values{};
    std::string rxTimestamp;  // receive time, as the source wrote it
    std::string linkHeader;  // 12 characters from the link-layer header
    // The stations that heard this beacon, earliest first: the SatNOGS
    // observers of its uploads and, for our own logs, our callsign. Empty
    // when the source does not say.
    std::vector<std::string> heardBy;
};

}  // namespace orva
