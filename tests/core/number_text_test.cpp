#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <random>

#include "decoder/frame_decoder.h"
#include "decoder/number_text.h"

namespace orva {
namespace {

// The C library's own "%.15G": the reference every export was made with.
std::string Reference(double value)
{
    if (value == 0)
        return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.15G", value);
    return text;
}

TEST(GeneralNumberText, TiesAndEdgesMatchTheCLibrary)
{
    const std::vector<double> values = {
        1234567890123.125,  // exactly halfway between two 15-digit texts: to even
        1234567890123.375,  // halfway, rounds up to even
        -1234567890123.125,
        0.5,
        2.5,
        1.5e-5,
        999999999999999.9,  // rounds up into an exponent
        99999999999999.95,
        99999999999999.94,
        999999999999999.0,
        1e15,
        1e14,
        1e-4,
        1e-5,
        9.999999999999999e-5,
        9.99999999999999e-5,
        0.1,
        0.7,
        1.0 / 7,
        2.0 / 3,
        5e-324,
        1.7976931348623157e308,
        2.2250738585072014e-308,
        4503599627370495.5,
        4503599627370497.0,
        123.45,
        8.1e-5 * 1000 * 4095,
    };
    for (double value : values)
        for (double sign : {1.0, -1.0})
            EXPECT_EQ(GeneralNumberText(sign * value, '.'), Reference(sign * value)) << sign * value;
}

TEST(GeneralNumberText, EveryRawReadingOfEveryFieldMatchesTheCLibrary)
{
    // Each field's formula over raw readings: all 16-bit patterns where the
    // frame has two bytes, and random ones for the 32-bit fields.
    std::mt19937 random(7);
    std::array<double, kFieldCount> values{};
    std::array<std::uint8_t, kBeaconLength> beacon{};  // payload byte k at index k - 1
    int mismatches = 0;
    for (int reading = 0; reading < 65536; ++reading) {
        for (std::size_t k = 1; k <= kBeaconLength; ++k)
            beacon[k - 1] = static_cast<std::uint8_t>(k % 2 == 1 ? reading >> 8 : reading);
        for (std::size_t k = 213; k < 257; ++k)
            beacon[k - 1] = static_cast<std::uint8_t>(random());
        DecodeBeaconValues(beacon, values);
        for (double value : values)
            if (GeneralNumberText(value, '.') != Reference(value) && ++mismatches < 10)
                ADD_FAILURE() << value << ": " << GeneralNumberText(value, '.') << " vs " << Reference(value);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GeneralNumberText, RandomDoublesMatchTheCLibrary)
{
    std::mt19937_64 random(11);
    int mismatches = 0;
    for (int i = 0; i < 300000; ++i) {
        // Random bit patterns cover every exponent; uniform ones the common range.
        double value = std::bit_cast<double>(random());
        if (i % 2 == 0)
            value = static_cast<double>(random() % 2000000000) / static_cast<double>(1 + random() % 100000000);
        if (!std::isfinite(value))
            continue;
        if (GeneralNumberText(value, '.') != Reference(value) && ++mismatches < 10)
            ADD_FAILURE() << value << ": " << GeneralNumberText(value, '.') << " vs " << Reference(value);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace orva
