#pragma once

#include <array>
#include <cstdint>

#include "decoder/beacon_bytes.h"

namespace orva {

using BeaconArray = std::array<std::uint8_t, kBeaconLength>;

// Big-endian readers over a beacon, kept for the tests as a second, plainer
// reading of the bytes that the field table is checked against. The index
// is the payload byte number (1 to 272) of the first, most significant,
// byte. An index outside the beacon throws std::out_of_range, which only a
// test can meet.
int ReadU8(const BeaconArray& beacon, std::int16_t index);
int ReadS8(const BeaconArray& beacon, std::int16_t index);
double ReadU16BE(const BeaconArray& beacon, std::int16_t index);
double ReadS16BE(const BeaconArray& beacon, std::int16_t index);
double ReadU32BE(const BeaconArray& beacon, std::int16_t index);
double ReadS32BE(const BeaconArray& beacon, std::int16_t index);
// Bit `bit` of the byte at `index`, bit 0 being the least significant.
int ReadBit(const BeaconArray& beacon, std::int16_t index, std::uint8_t bit);

}  // namespace orva
