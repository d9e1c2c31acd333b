#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/assemble_integer.h"
#include "tests/support/field_readers.h"
#include "decoder/hex_text.h"

namespace orva {
namespace {

FrameBuffer BufferWith(std::int16_t index, std::vector<std::uint8_t> bytes)
{
    FrameBuffer buffer;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        buffer.bytes[static_cast<std::size_t>(index) + k] = bytes[k];
    return buffer;
}

struct WordCase {
    std::vector<std::uint8_t> bytes;
    double unsignedValue;
    double signedValue;
};

TEST(FieldReaders, SixteenAndThirtyTwoBitWordsAreBigEndian)
{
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
        const FrameBuffer buffer = BufferWith(151, c.bytes);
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

    const FrameBuffer flags = BufferWith(196, {0x20});
    EXPECT_EQ(ReadBit(flags, 196, 5), 1);
    EXPECT_EQ(ReadBit(flags, 196, 4), 0);
    EXPECT_EQ(ReadBit(BufferWith(196, {0xDF}), 196, 5), 0);
    EXPECT_EQ(ReadBit(BufferWith(0, {0x80}), 0, 7), 1);
}

TEST(FieldReaders, IndexOutsideTheBufferIsAnError)
{
    const FrameBuffer buffer;
    EXPECT_THROW(ReadU8(buffer, 301), std::out_of_range);
    EXPECT_THROW(ReadS8(buffer, -1), std::out_of_range);
    EXPECT_THROW(ReadU16BE(buffer, 300), std::out_of_range);  // second byte is past the end
    EXPECT_THROW(ReadS32BE(buffer, 298), std::out_of_range);
    EXPECT_NO_THROW(ReadU32BE(buffer, 297));
}

class CountingNotifier final : public Notifier {
public:
    void ShowInformation(std::string_view message) override { messages.emplace_back(message); }
    std::vector<std::string> messages;
};

TEST(AssembleInteger, FirstPositionIsLeastSignificant)
{
    CountingNotifier notifier;
    const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0xFF};
    EXPECT_EQ(AssembleInteger(bytes, 1, 2, true, notifier), 0x1234);
    EXPECT_EQ(AssembleInteger(bytes, 1, 3, true, notifier), 0xFF1234);
    EXPECT_EQ(AssembleInteger(bytes, 1, 3, false, notifier), 0xFF1234 - 0x1000000);
    // "last below 1" runs to the end of the sequence.
    EXPECT_EQ(AssembleInteger(bytes, 1, 0, true, notifier), 0xFF1234);
    EXPECT_EQ(AssembleInteger(bytes, 2, -5, false, notifier), 0xFF12 - 0x10000);
    EXPECT_TRUE(notifier.messages.empty());
}

TEST(AssembleInteger, OneByteIsAlwaysUnsigned)
{
    CountingNotifier notifier;
    const std::vector<std::uint8_t> bytes = {200};
    EXPECT_EQ(AssembleInteger(bytes, 1, 1, false, notifier), 200);
}

TEST(AssembleInteger, BadRangeIsReportedAndGivesMinusOne)
{
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
    for (auto [first, last] : {std::pair{3, 2}, std::pair{-1, 2}}) {
        CountingNotifier notifier;
        EXPECT_EQ(AssembleInteger(bytes, first, last, true, notifier), -1);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], "Start record can not be greater then End record...!");
    }
}

TEST(AssembleInteger, PositionsOutsideTheSequenceGiveZeroSilently)
{
    CountingNotifier notifier;
    const std::vector<std::uint8_t> bytes = {1, 2};
    EXPECT_EQ(AssembleInteger(bytes, 1, 5, true, notifier), 0);
    EXPECT_EQ(AssembleInteger(bytes, 0, 2, true, notifier), 0);
    EXPECT_TRUE(notifier.messages.empty());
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
