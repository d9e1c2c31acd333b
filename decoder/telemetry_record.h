#pragma once

#include <array>
#include <string>

namespace orva {

inline constexpr int kFieldCount = 64;

// One decoded beacon frame.
struct TelemetryRecord {
    std::array<double, kFieldCount> values{};
    std::string rxTimestamp;  // receive time, as the source wrote it
    std::string linkHeader;  // 12 characters from the link-layer header
};

}  // namespace orva
