#pragma once

#include <cstdint>

#include "decoder/frame_buffer.h"

namespace orva {

// Big-endian readers over the FrameBuffer, kept for the tests as a second,
// plainer reading of the bytes that the field table is checked against.
// The index is that of the first (most significant) byte. An index outside
// the buffer throws std::out_of_range, which only a test can meet.
int ReadU8(const FrameBuffer& buffer, std::int16_t index);
int ReadS8(const FrameBuffer& buffer, std::int16_t index);
double ReadU16BE(const FrameBuffer& buffer, std::int16_t index);
double ReadS16BE(const FrameBuffer& buffer, std::int16_t index);
double ReadU32BE(const FrameBuffer& buffer, std::int16_t index);
double ReadS32BE(const FrameBuffer& buffer, std::int16_t index);
// Bit `bit` of the byte at `index`, bit 0 being the least significant.
int ReadBit(const FrameBuffer& buffer, std::uint8_t index, std::uint8_t bit);

}  // namespace orva
