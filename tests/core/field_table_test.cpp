/*
 * Checks the table-driven beacon decoder against a field-by-field reference decoder over a large
 * set of beacons, requiring identical bit patterns for every value and an identical link header.
 * The set is built from the beacons in the bundled KISS log, generated samples, seeded random
 * bytes and constant byte patterns. Further tests check that one decode does not depend on what
 * was decoded before. They also check that the table's entries, chart groups, receiver-line order
 * and magnetometer columns are consistent.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "decoder/field_table.h"
#include "decoder/frame_decoder.h"
#include "examples/sample_data.h"
#include "sources/kiss_framing.h"
#include "tests/support/field_readers.h"

namespace orva {
namespace {

// The decoder as it was written before the field table: one line per field.
// The table-driven decoder must give these values to the last bit.
std::array<double, kFieldCount> ValuesBeforeTheTable(const BeaconArray& b)
{
    // The cubic is written with the same grouping and std::pow calls as the table formula, because
    // a different order of operations can change the last bit. At x = 0 it gives 98.
    const auto temperature = [](double x) {
        return ((98 - 0.05936 * x) + 1.6e-5 * std::pow(x, 2)) - 2.361e-9 * std::pow(x, 3);
    };
    const auto current = [](double x) { return 1000 * (0.02489 + x * 0.001992); };
    const auto solarCurrent = [](double x) { return 1000 * (0.002525 * x - 0.04241); };
    std::array<double, kFieldCount> v{};
    v[0] = ReadU8(b, 51);
    v[1] = ReadU8(b, 52);
    v[2] = ReadU16BE(b, 53);
    v[3] = ReadU16BE(b, 55);
    v[4] = ReadU8(b, 58);
    v[5] = ReadS8(b, 59);
    v[6] = ReadU8(b, 60);
    v[7] = ReadU8(b, 64);
    v[8] = ReadU16BE(b, 65);
    v[9] = ReadU16BE(b, 77);
    v[10] = ReadU16BE(b, 79);
    // Field i of the array is field i of the table, so each line here pins one table entry's byte,
    // reader and formula.
    v[11] = ReadU16BE(b, 151) * 0.008862;
    v[12] = ReadU16BE(b, 153) * 0.001611;
    v[13] = ReadU16BE(b, 155) * 8.1e-5 * 1000;
    v[14] = ReadU16BE(b, 157) * 8.1e-5 * 1000;
    v[15] = ReadU16BE(b, 159) * 8.1e-5 * 1000;
    v[16] = temperature(ReadU16BE(b, 161));
    v[17] = ReadU16BE(b, 163) * 0.009659;
    v[18] = solarCurrent(ReadU16BE(b, 165));
    v[19] = ReadU16BE(b, 167) * 0.009659;
    v[20] = solarCurrent(ReadU16BE(b, 169));
    v[21] = ReadU16BE(b, 171) * 0.008862;
    v[22] = ReadU16BE(b, 173) * 0.008862;
    v[23] = temperature(ReadU16BE(b, 175));
    // The offset is added to the product and not to x first, unlike the current lambda.
    v[24] = 0.02489 + ReadU16BE(b, 177) * 0.001611;
    v[25] = ReadU16BE(b, 179) * 0.001221 * 1000;
    v[26] = current(ReadU16BE(b, 181));
    v[27] = current(ReadU16BE(b, 183));
    v[28] = current(ReadU16BE(b, 185));
    v[29] = ReadU16BE(b, 187) * 8.07e-4 * 1000;
    v[30] = ReadU16BE(b, 189) * 0.001611;
    v[31] = ReadU16BE(b, 191) * 2.69e-4 * 1000;
    v[32] = temperature(ReadU16BE(b, 193));
    v[33] = ReadU8(b, 195);
    v[34] = ReadBit(b, 196, 7);
    v[35] = ReadBit(b, 196, 6);
    v[36] = ReadBit(b, 196, 5);
    v[37] = ReadBit(b, 196, 4);
    v[38] = ReadBit(b, 196, 5);
    v[39] = ReadU8(b, 196) & 7;
    v[40] = ReadU8(b, 197) * 0.015;
    v[41] = ReadU8(b, 198) * 0.015;
    v[42] = ReadU8(b, 199) * 0.015;
    v[43] = ReadS8(b, 200) * 0.8;
    v[44] = ReadS16BE(b, 201) * 0.005;
    v[45] = ReadS16BE(b, 203) * 0.005;
    v[46] = ReadS16BE(b, 205) * 0.005;
    v[47] = ReadS16BE(b, 209) * 0.00125;
    v[48] = ReadU8(b, 211);
    v[49] = ReadU8(b, 212);
    v[50] = ReadU32BE(b, 213);
    v[51] = ReadS16BE(b, 217) * 1e-4;
    v[52] = ReadS16BE(b, 219) * 1e-4;
    v[53] = ReadS16BE(b, 221) * 1e-4;
    v[54] = ReadS16BE(b, 223) * 0.4;
    v[55] = ReadS16BE(b, 225) * 0.4;
    v[56] = ReadS16BE(b, 227) * 0.4;
    v[57] = ReadS32BE(b, 229) * 5e-9;
    v[58] = ReadS32BE(b, 233) * 5e-9;
    v[59] = ReadS32BE(b, 237) * 5e-9;
    v[60] = ReadS32BE(b, 241) * 5e-10;
    v[61] = ReadS32BE(b, 245) * 5e-10;
    v[62] = ReadS32BE(b, 249) * 5e-10;
    v[63] = ReadS32BE(b, 253) * 5e-10;
    return v;
}

// Payloads shorter than the beacon leave the remaining bytes zero, and longer ones are cut at
// kBeaconLength.
BeaconArray BufferOf(std::string_view payload)
{
    BeaconArray beacon{};
    for (std::size_t k = 0; k < payload.size() && k < kBeaconLength; ++k)
        beacon[k] = static_cast<std::uint8_t>(payload[k]);
    return beacon;
}

// The beacons of the bundled day's log, generated ones, random ones and a
// few byte patterns that reach the ends of every reading.
std::vector<std::string> Beacons()
{
    std::vector<std::string> beacons;
    // ORVA_SOURCE_DIR comes from the build, so the log is found whatever the working directory.
    std::ifstream file(std::string(ORVA_SOURCE_DIR) + "/examples/2026-12-12_orva.kss", std::ios::binary);
    std::stringstream log;
    log << file.rdbuf();
    std::string piece;
    std::string unescaped;
    std::istringstream pieces(log.str());
    // Frames are split at the KISS frame-end byte and unescaped. Only frames exactly one byte
    // longer than a beacon are kept, and that leading byte is dropped.
    while (std::getline(pieces, piece, kFend)) {
        UnescapeKiss(piece, unescaped);
        if (unescaped.size() == 1 + kBeaconLength)
            beacons.push_back(unescaped.substr(1));
    }
    EXPECT_GT(beacons.size(), 100u) << "the bundled log should give its beacons";

    samples::SampleShape shape;
    for (int i = 0; i < 500; ++i)
        beacons.push_back(samples::SampleBeacon(i, samples::SampleTime(shape, i)));
    // A fixed seed makes the random beacons the same on every run, so a failure can be reproduced.
    std::mt19937 random(20);
    for (int i = 0; i < 5000; ++i) {
        std::string beacon(kBeaconLength, '\0');
        for (char& c : beacon)
            c = static_cast<char>(random());
        beacons.push_back(beacon);
    }
    // Constant patterns reach the extremes of each reader: all zero, all ones, and the signed
    // minimum and maximum bytes 0x80 and 0x7F.
    for (const char pattern : {'\x00', '\xFF', '\x80', '\x7F', '\x01'})
        beacons.emplace_back(kBeaconLength, pattern);
    return beacons;
}

std::string LinkHeaderBeforeTheTable(const BeaconArray& b)
{
    std::string text;
    // std::nearbyint follows the current rounding mode, which by default rounds halves to even, so
    // 131 / 2 = 65.5 gives 66 and 133 / 2 = 66.5 also gives 66.
    for (std::int16_t k = 1; k <= 4; ++k)
        text.push_back(static_cast<char>(static_cast<int>(std::nearbyint(ReadU8(b, k) / 2.0))));
    text += " -> ";
    for (std::int16_t k = 8; k <= 11; ++k)
        text.push_back(static_cast<char>(ReadU8(b, k)));
    return text;
}

int CountMismatches(const std::array<double, kFieldCount>& values, const std::array<double, kFieldCount>& expected)
{
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::bit_cast<std::uint64_t>(values[i]) != std::bit_cast<std::uint64_t>(expected[i])) {
            ++mismatches;
            ADD_FAILURE() << "field " << i << ": " << values[i] << " instead of " << expected[i];
        }
    return mismatches;
}

TEST(FieldTable, DecodedValuesAreBitForBitThoseOfTheDecoderBeforeIt)
{
    // Decoding into one record over and over checks that every field is overwritten, since values
    // left from the previous beacon would show up as mismatches.
    TelemetryRecord reused;  // filled in place, as a load fills the store's slots
    int mismatches = 0;
    for (const std::string& beacon : Beacons()) {
        const BeaconArray buffer = BufferOf(beacon);
        const auto expected = ValuesBeforeTheTable(buffer);

        const TelemetryRecord record = DecodeBeacon(buffer, "2026-12-12 08:14:05");
        mismatches += CountMismatches(record.values, expected);
        EXPECT_EQ(record.linkHeader, LinkHeaderBeforeTheTable(buffer));
        EXPECT_EQ(record.rxTimestamp, "2026-12-12 08:14:05");

        DecodeBeacon(buffer, "2026-12-12 08:14:06", reused);
        mismatches += CountMismatches(reused.values, expected);
        EXPECT_EQ(reused.linkHeader, record.linkHeader);
        EXPECT_EQ(reused.rxTimestamp, "2026-12-12 08:14:06");
        // The loop stops after more than ten mismatches so that a broken table does not flood the
        // output with thousands of failures.
        if (mismatches > 10)
            break;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(FieldTable, BeaconsDecodeAloneWhateverWasDecodedBefore)
{
    const std::vector<std::string> beacons = Beacons();
    const std::string& first = beacons.front();
    const auto bytes = [](const std::string& beacon) {
        return BeaconBytes(reinterpret_cast<const std::uint8_t*>(beacon.data()), kBeaconLength);
    };
    const TelemetryRecord alone = DecodeBeacon(bytes(first), "t");
    // Decoding every 97th beacon in between gives a spread of different inputs. If the first
    // beacon then decodes differently, some state has carried over between decodes.
    for (std::size_t i = 1; i < beacons.size(); i += 97)
        (void)DecodeBeacon(bytes(beacons[i]), "other");
    const TelemetryRecord after = DecodeBeacon(bytes(first), "t");
    EXPECT_EQ(CountMismatches(after.values, alone.values), 0);
    EXPECT_EQ(after.linkHeader, alone.linkHeader);
}

std::string SnakeCase(std::string_view caption)
{
    std::string key;
    for (const char c : caption) {
        const auto byte = static_cast<unsigned char>(c);
        // Runs of characters that are not letters or digits become one underscore, and no
        // underscore is put at the start; for example "ADCS Sun Vector 1" becomes
        // "adcs_sun_vector_1".
        if (std::isalnum(byte))
            key += static_cast<char>(std::tolower(byte));
        else if (!key.empty() && key.back() != '_')
            key += '_';
    }
    // A caption ending in a symbol such as ")" would otherwise leave a trailing underscore.
    while (!key.empty() && key.back() == '_')
        key.pop_back();
    return key;
}

TEST(FieldTable, EveryFieldReadsBytesOfTheBeaconAndHasItsOwnKey)
{
    std::set<std::string_view> keys;
    for (const FieldInfo& field : FieldTable()) {
        SCOPED_TRACE(field.caption);
        EXPECT_FALSE(field.caption.empty());
        // Older JSON files named each field after its caption; readers rely on that.
        EXPECT_EQ(field.jsonKey, SnakeCase(field.caption));
        EXPECT_TRUE(keys.insert(field.jsonKey).second) << "key used twice: " << field.jsonKey;
        EXPECT_GE(field.byte, 1);
        // The last byte read, byte + length - 1, must lie within the beacon; a two-byte reading at
        // 272 would fail this check.
        EXPECT_LE(field.byte + ReadingLength(field.reading) - 1, static_cast<int>(kBeaconLength));
        if (field.reading == Reading::Bit) {
            EXPECT_LT(field.bit, 8);
        }
        if (field.reading == Reading::LowBits) {
            // A LowBits field must read at least one and at most seven bits, while a Bit field may
            // name any bit from 0 to 7.
            EXPECT_GE(field.bit, 1);
            EXPECT_LT(field.bit, 8);
        }
        // States rendering and a non-empty list of state names must go together in both
        // directions.
        EXPECT_EQ(field.rendering == Rendering::States, !field.states.empty());
        if (field.formula == Formula::Times || field.formula == Formula::Milli || field.formula == Formula::RefTimes) {
            EXPECT_NE(field.scale, 0);
        }
    }
}

TEST(FieldTable, ChartGroupsArePairsOrTriplesTheWindowCanDraw)
{
    for (int k = 0; k < kFieldCount; ++k) {
        const std::vector<int> group = ChartGroupOf(k);
        if (group.empty())
            continue;
        // Each group must contain the field it was asked for.
        EXPECT_TRUE(group.size() == 2 || group.size() == 3) << "field " << k;
        EXPECT_NE(std::find(group.begin(), group.end(), k), group.end()) << "field " << k;
        // A group shows one quantity: mixing units would give one axis two meanings.
        for (const int member : group)
            EXPECT_EQ(FieldTable()[static_cast<std::size_t>(member)].unit,
                      FieldTable()[static_cast<std::size_t>(k)].unit)
                << "fields " << k << " and " << member;
    }
}

TEST(FieldTable, ReceiverLineAndMagnetometerColumnsNameDistinctFields)
{
    const std::vector<int>& glance = GlanceFields();
    ASSERT_FALSE(glance.empty());
    // Glance orders are one-based and consecutive: the field at place 0 must have order 1, so a
    // duplicate or a gap fails here.
    for (std::size_t place = 0; place < glance.size(); ++place)
        EXPECT_EQ(FieldTable()[static_cast<std::size_t>(glance[place])].glanceOrder, static_cast<int>(place) + 1)
            << "two fields share a place on the receiver's line, or a place is left out";
    const std::array<int, 3>& mag = MagFields();
    for (const int field : mag)
        EXPECT_GE(field, 0) << "a magnetometer column without a field";
    // The set's size of three proves that the three magnetometer columns are distinct fields.
    EXPECT_EQ(std::set<int>(mag.begin(), mag.end()).size(), 3u);
    int marked = 0;
    for (const FieldInfo& field : FieldTable())
        marked += field.magAxis != 0;
    EXPECT_EQ(marked, 3) << "a magnetometer column named twice";
}

}  // namespace
}  // namespace orva
