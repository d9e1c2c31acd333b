/*
 * Tests the helpers that read big-endian unsigned and signed values, single bytes and single bits
 * from a beacon at a one-based payload index. It also tests the rejection of indices outside the
 * beacon and the hex text conversions in both directions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/field_readers.h"
#include "decoder/hex_text.h"

namespace orva {
namespace {

// A beacon with `bytes` from payload byte `index` on.
BeaconArray BufferWith(std::int16_t index, std::vector<std::uint8_t> bytes)
{
    BeaconArray beacon{};
    for (std::size_t k = 0; k < bytes.size(); ++k)
        beacon[static_cast<std::size_t>(index - 1) + k] = bytes[k];
    return beacon;
}

struct WordCase {
    std::vector<std::uint8_t> bytes;
    double unsignedValue;
    double signedValue;
};

TEST(FieldReaders, SixteenAndThirtyTwoBitWordsAreBigEndian)
{
    // Each case holds both readings of the same bytes; for example FF FE is 65534 unsigned and
    // 65534 - 65536 = -2 as two's complement.
    const std::vector<WordCase> cases = {
        {{0x01, 0x02}, 258, 258},
        {{0xFF, 0xFE}, 65534, -2},
        {{0x80, 0x00}, 32768, -32768},
        {{0x7F, 0xFF}, 32767, 32767},
        {{0x80, 0x00, 0x00, 0x00}, 2147483648.0, -2147483648.0},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0, -1},
        {{0x12, 0x34, 0x56, 0x78}, 305419896, 305419896},
    };
    for (const WordCase& c : cases) {
        const BeaconArray buffer = BufferWith(151, c.bytes);
        // Two-byte cases go to the 16-bit readers and all others to the 32-bit ones.
        if (c.bytes.size() == 2) {
            EXPECT_EQ(ReadU16BE(buffer, 151), c.unsignedValue);
            EXPECT_EQ(ReadS16BE(buffer, 151), c.signedValue);
        } else {
            EXPECT_EQ(ReadU32BE(buffer, 151), c.unsignedValue);
            EXPECT_EQ(ReadS32BE(buffer, 151), c.signedValue);
        }
    }
}

TEST(FieldReaders, SingleBytesAndBits)
{
    EXPECT_EQ(ReadU8(BufferWith(5, {0x80}), 5), 128);
    EXPECT_EQ(ReadS8(BufferWith(5, {0x80}), 5), -128);
    EXPECT_EQ(ReadU8(BufferWith(5, {0x7F}), 5), 127);
    EXPECT_EQ(ReadS8(BufferWith(5, {0x7F}), 5), 127);
    EXPECT_EQ(ReadS8(BufferWith(5, {0xFF}), 5), -1);

    const BeaconArray flags = BufferWith(196, {0x20});
    // Bit 0 is the least significant bit: 0x20 sets only bit 5, and 0xDF is its complement, so bit
    // 5 reads 0 there.
    EXPECT_EQ(ReadBit(flags, 196, 5), 1);
    EXPECT_EQ(ReadBit(flags, 196, 4), 0);
    EXPECT_EQ(ReadBit(BufferWith(196, {0xDF}), 196, 5), 0);
    EXPECT_EQ(ReadBit(BufferWith(1, {0x80}), 1, 7), 1);
    EXPECT_EQ(ReadBit(BufferWith(272, {0x01}), 272, 0), 1);
}

TEST(FieldReaders, IndexOutsideTheBufferIsAnError)
{
    const BeaconArray buffer{};
    // These cases put the last valid index at 272: a four-byte read at 269 ends on byte 272, and
    // one at 270 would need byte 273.
    EXPECT_THROW(ReadU8(buffer, 273), std::out_of_range);
    EXPECT_THROW(ReadS8(buffer, 0), std::out_of_range);
    EXPECT_THROW(ReadU16BE(buffer, 272), std::out_of_range);  // second byte is past the end
    EXPECT_THROW(ReadS32BE(buffer, 270), std::out_of_range);
    EXPECT_NO_THROW(ReadU32BE(buffer, 269));
}

TEST(HexText, ByteToHexIsTwoUpperCaseDigits)
{
    EXPECT_EQ(ByteToHex(0), "00");
    EXPECT_EQ(ByteToHex(10), "0A");
    EXPECT_EQ(ByteToHex(126), "7E");
    EXPECT_EQ(ByteToHex(255), "FF");
}

TEST(HexText, HexTextToNumberReadsPrefixesAndStopsAtNonDigits)
{
    // The prefixes 0x, &h and &H are skipped, digits of either case are read until the first
    // non-digit, and text with no digits gives 0. Only the low 32 bits are kept, so FFFFFFFF and
    // 1FFFFFFFF both give -1.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"0x1f", 31},      {"&hFF", 255},
        {"&HfF", 255},     {"7E", 126},
        {"7e", 126},       {"", 0},
        {"zz", 0},         {"0", 0},
        {"f", 15},         {"1z", 1},
        {"0X", 0},         {"&", 0},
        {"FFFFFFFF", -1},  {"7FFFFFFF", 2147483647},
        {"1FFFFFFFF", -1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(HexTextToNumber(text), value) << "text '" << text << "'";
}

}  // namespace
}  // namespace orva
