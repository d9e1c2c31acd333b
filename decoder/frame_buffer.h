#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orva {

// The one buffer every frame passes through on its way to the decoder.
// Payload byte k of a beacon frame lies at index k; index 0 holds the KISS
// command byte when the frame came from a log file. Nothing ever clears it:
// a source only overwrites the indices of the frame it places there.
struct FrameBuffer {
    static constexpr std::size_t kSize = 301;
    std::array<std::uint8_t, kSize> bytes{};
};

}  // namespace orva
