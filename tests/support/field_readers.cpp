#include "tests/support/field_readers.h"

#include <array>
#include <stdexcept>
#include <string>

#include "tests/support/assemble_integer.h"

namespace orva {
namespace {

std::uint8_t ByteAt(const FrameBuffer& buffer, int index)
{
    if (index < 0 || index >= static_cast<int>(FrameBuffer::kSize))
        throw std::out_of_range("frame buffer index " + std::to_string(index));
    return buffer.bytes[static_cast<std::size_t>(index)];
}

// Copies n bytes into a sequence whose lowest position holds the least
// significant byte, then lets the assembler do the arithmetic.
template <std::size_t N>
double ReadBigEndian(const FrameBuffer& buffer, std::int16_t index, bool unsignedFlag)
{
    std::array<std::uint8_t, N> sequence{};
    for (std::size_t k = 0; k < N; ++k)
        sequence[N - 1 - k] = ByteAt(buffer, index + static_cast<int>(k));
    SilentNotifier nobody;  // positions 1..N are always a valid range
    return AssembleInteger(sequence, 1, static_cast<std::int32_t>(N), unsignedFlag, nobody);
}

}  // namespace

int ReadU8(const FrameBuffer& buffer, std::int16_t index) { return ByteAt(buffer, index); }

int ReadS8(const FrameBuffer& buffer, std::int16_t index)
{
    const int byte = ByteAt(buffer, index);
    return byte > 127 ? byte - 256 : byte;
}

double ReadU16BE(const FrameBuffer& buffer, std::int16_t index) { return ReadBigEndian<2>(buffer, index, true); }
double ReadS16BE(const FrameBuffer& buffer, std::int16_t index) { return ReadBigEndian<2>(buffer, index, false); }
double ReadU32BE(const FrameBuffer& buffer, std::int16_t index) { return ReadBigEndian<4>(buffer, index, true); }
double ReadS32BE(const FrameBuffer& buffer, std::int16_t index) { return ReadBigEndian<4>(buffer, index, false); }

int ReadBit(const FrameBuffer& buffer, std::uint8_t index, std::uint8_t bit)
{
    if (bit > 7)
        return 0;  // a byte has no such bit
    const int mask = 1 << bit;
    return (ReadU8(buffer, index) & mask) / mask;
}

}  // namespace orva
