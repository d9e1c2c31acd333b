/*
 * Reads big-endian integers and single bits out of a beacon by their 1-based payload byte number.
 * Every reader goes through one bounds-checked byte fetch, and the multi-byte readers build their
 * value in a double so that 32-bit readings cannot overflow.
 */
#include "tests/support/field_readers.h"

#include <stdexcept>
#include <string>

namespace orva {
namespace {

// Payload byte 1 is element 0. Index 0, or any index past kBeaconLength, throws with the index in
// the message.
std::uint8_t ByteAt(const BeaconArray& beacon, int index)
{
    if (index < 1 || index > static_cast<int>(kBeaconLength))
        throw std::out_of_range("payload byte " + std::to_string(index));
    return beacon[static_cast<std::size_t>(index - 1)];
}

// N bytes from `index` on, most significant first; signed readings in two's
// complement. Written with plain arithmetic, unlike the decoder's shifts.
template <int N>
double ReadBigEndian(const BeaconArray& beacon, std::int16_t index, bool unsignedFlag)
{
    double value = 0;
    for (int k = 0; k < N; ++k)
        value = value * 256 + ByteAt(beacon, index + k);
    // Two's complement by subtraction: for an S16 reading of bytes 0xFF 0xFE the value is 65534,
    // which is at least 32768, so 65536 is taken off to give -2.
    const double range = N == 2 ? 65536.0 : 4294967296.0;
    if (!unsignedFlag && value >= range / 2)
        value -= range;
    return value;
}

}  // namespace

int ReadU8(const BeaconArray& beacon, std::int16_t index) { return ByteAt(beacon, index); }

int ReadS8(const BeaconArray& beacon, std::int16_t index)
{
    const int byte = ByteAt(beacon, index);
    // For example, 0x80 reads as 128 - 256 = -128.
    return byte > 127 ? byte - 256 : byte;
}

double ReadU16BE(const BeaconArray& beacon, std::int16_t index) { return ReadBigEndian<2>(beacon, index, true); }
double ReadS16BE(const BeaconArray& beacon, std::int16_t index) { return ReadBigEndian<2>(beacon, index, false); }
double ReadU32BE(const BeaconArray& beacon, std::int16_t index) { return ReadBigEndian<4>(beacon, index, true); }
double ReadS32BE(const BeaconArray& beacon, std::int16_t index) { return ReadBigEndian<4>(beacon, index, false); }

int ReadBit(const BeaconArray& beacon, std::int16_t index, std::uint8_t bit)
{
    // The check comes before the byte is read, so a bit above 7 gives 0 even for an index outside
    // the beacon, without throwing.
    if (bit > 7)
        return 0;  // a byte has no such bit
    const int mask = 1 << bit;
    // Dividing the masked byte by the mask leaves 0 or 1.
    return (ReadU8(beacon, index) & mask) / mask;
}

}  // namespace orva
