/*
 * Fills a 272-byte payload with numbers at 1-based byte numbers, writing them big-endian. The
 * wider writers build on U8 by splitting the value into bytes, high byte first, and every write
 * returns the builder so calls can be chained.
 */
#include "examples/beacon_builder.h"

#include <stdexcept>

namespace orva::samples {

BeaconBuilder& BeaconBuilder::U8(int byteNumber, unsigned value)
{
    // Byte numbers run from 1 to 272; anything else throws.
    if (byteNumber < 1 || byteNumber > 272)
        throw std::out_of_range("payload byte " + std::to_string(byteNumber));
    // Only the low 8 bits are kept.
    payload_[static_cast<std::size_t>(byteNumber - 1)] = static_cast<char>(value & 0xFF);
    return *this;
}

BeaconBuilder& BeaconBuilder::U16(int byteNumber, unsigned value)
{
    // For example, 0x1234 at byte 5 writes 0x12 to byte 5 and 0x34 to byte 6. U8 drops the higher
    // bits.
    return U8(byteNumber, value >> 8).U8(byteNumber + 1, value);
}

BeaconBuilder& BeaconBuilder::U32(int byteNumber, std::uint32_t value)
{
    return U16(byteNumber, value >> 16).U16(byteNumber + 2, value & 0xFFFF);
}

BeaconBuilder& BeaconBuilder::LinkHeader(const std::string& destination, const std::string& source)
{
    for (int k = 0; k < 4; ++k) {
        // at() throws if either text is shorter than 4 characters.
        U8(1 + k, static_cast<unsigned>(static_cast<unsigned char>(destination.at(static_cast<std::size_t>(k)))) << 1);
        U8(8 + k, static_cast<unsigned char>(source.at(static_cast<std::size_t>(k))));
    }
    return *this;
}

}  // namespace orva::samples
