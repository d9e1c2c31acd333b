#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decoder/beacon_bytes.h"

namespace orva {

// The bytes of the last frame a reader placed: payload byte k of a beacon
// frame lies at index k; index 0 holds the KISS command byte when the frame
// came from a log file. Nothing ever clears it: a source only overwrites
// the indices of the frame it places there. The decoder never looks here
// on its own; it is handed the beacon.
struct FrameBuffer {
    static constexpr std::size_t kSize = 301;
    std::array<std::uint8_t, kSize> bytes{};

    BeaconBytes beacon() const { return BeaconBytes(bytes.data() + 1, kBeaconLength); }
};

static_assert(FrameBuffer::kSize >= 1 + kBeaconLength);

}  // namespace orva
