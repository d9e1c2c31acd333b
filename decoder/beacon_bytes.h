#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orva {

// A beacon's payload: 272 bytes, the command byte of a KISS frame left off.
// The field table counts payload bytes from 1, so its byte k is beacon[k - 1].
inline constexpr std::size_t kBeaconLength = 272;
using BeaconBytes = std::span<const std::uint8_t, kBeaconLength>;

}  // namespace orva
