/*
 * Tests beacon decoding end to end from payloads built with BeaconBuilder. The checks cover
 * calibration offsets on an all-zero beacon, chosen calibrations, signed extremes, left-to-right
 * evaluation of formulas, the flag byte and the link header. A second fixture decodes straight
 * into a RecordStore's slots, as a load does, to check resetting and overflow.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "decoder/frame_decoder.h"
#include "examples/beacon_builder.h"
#include "decoder/record_store.h"

namespace orva {
namespace {

using samples::BeaconBuilder;

// Decodes one payload into a record.
class DecoderTest : public ::testing::Test {
protected:
    // Each call overwrites record, so a reference from an earlier call shows the newest decode.
    const TelemetryRecord& Decode(const BeaconBuilder& beacon, std::string timestamp = "2022-08-18 12:30:45")
    {
        const std::string& payload = beacon.payload();
        record = DecodeBeacon(BeaconBytes(reinterpret_cast<const std::uint8_t*>(payload.data()), kBeaconLength),
                              std::move(timestamp));
        return record;
    }

    TelemetryRecord record;
};

TEST_F(DecoderTest, ZeroFrameGivesTheOffsetsOfTheCalibrations)
{
    const TelemetryRecord& r = Decode(BeaconBuilder{});
    for (int i = 0; i < kFieldCount; ++i) {
        double expected = 0;
        // With all bytes zero only the constant terms remain: temperature(0) = 98, solar current
        // 1000 * -0.04241 = -42.41, 0.02489 for field 24, and 1000 * 0.02489 = 24.89 for the
        // currents.
        switch (i) {
        case 16:
        case 23:
        case 32: expected = 98; break;
        case 18:
        case 20: expected = -42.41; break;
        case 24: expected = 0.02489; break;
        case 26:
        case 27:
        case 28: expected = 24.89; break;
        }
        EXPECT_NEAR(r.values[static_cast<std::size_t>(i)], expected, 1e-9) << "field " << i;
    }
    EXPECT_EQ(r.linkHeader, std::string(4, '\0') + " -> " + std::string(4, '\0'));
    EXPECT_EQ(r.linkHeader.size(), 12u);
}

TEST_F(DecoderTest, CalibrationsOfSelectedFields)
{
    BeaconBuilder b;
    // Worked values: temperature(1000) = 98 - 59.36 + 16 - 2.361 = 52.279, and 1000 * 8.1e-5 *
    // 1000 = 81. Also 1000 * (0.2525 - 0.04241) = 210.09, -10 * 0.8 = -8, 0x0FA0 = 4000 times
    // 0.005 = 20, and 0x8000 is -32768 times 1e-4 = -3.2768.
    b.U16(161, 1000).U16(175, 2000).U16(155, 1000).U16(165, 100).S8(200, -10).U16(201, 0x0FA0).U16(217, 0x8000);
    const TelemetryRecord& r = Decode(b);
    EXPECT_NEAR(r.values[16], 52.279, 1e-9);
    EXPECT_NEAR(r.values[23], 24.392, 1e-9);
    EXPECT_NEAR(r.values[13], 81, 1e-9);
    EXPECT_NEAR(r.values[18], 210.09, 1e-9);
    EXPECT_NEAR(r.values[43], -8, 1e-12);
    EXPECT_NEAR(r.values[44], 20, 1e-12);
    EXPECT_NEAR(r.values[51], -3.2768, 1e-12);
}

TEST_F(DecoderTest, SignedExtremesOfEveryReaderKind)
{
    BeaconBuilder b;
    b.U8(51, 255)
        .S8(59, -128)
        .U16(53, 65535)
        .S16(203, -32768)
        .U32(213, 0xFFFFFFFF)
        .S32(229, INT32_MIN)
        .S32(253, INT32_MAX)
        .S16(209, 32767);
    const TelemetryRecord& r = Decode(b);
    EXPECT_EQ(r.values[0], 255);
    EXPECT_EQ(r.values[5], -128);
    EXPECT_EQ(r.values[2], 65535);
    // DOUBLE_EQ is used where the scale makes an exact product unlikely to be written the same
    // way.
    EXPECT_DOUBLE_EQ(r.values[45], -32768 * 0.005);
    EXPECT_EQ(r.values[50], 4294967295.0);
    EXPECT_DOUBLE_EQ(r.values[57], -2147483648.0 * 5e-9);
    EXPECT_DOUBLE_EQ(r.values[63], 2147483647.0 * 5e-10);
    EXPECT_DOUBLE_EQ(r.values[47], 32767 * 0.00125);
}

TEST_F(DecoderTest, FormulasAreEvaluatedLeftToRight)
{
    // x * 8.1e-5 * 1000 is (x * 8.1e-5) * 1000, which is not always the
    // same double as x * 0.081.
    BeaconBuilder b;
    b.U16(157, 12345).U16(179, 4321).U16(181, 777);
    const TelemetryRecord& r = Decode(b);
    EXPECT_EQ(r.values[14], 12345 * 8.1e-5 * 1000);
    EXPECT_EQ(r.values[25], 4321 * 0.001221 * 1000);
    EXPECT_EQ(r.values[26], 1000 * (0.02489 + 777 * 0.001992));
    const double x = 1234;
    BeaconBuilder t;
    t.U16(193, 1234);
    EXPECT_EQ(Decode(t).values[32], ((98 - 0.05936 * x) + 1.6e-5 * std::pow(x, 2)) - 2.361e-9 * std::pow(x, 3));
}

TEST_F(DecoderTest, AdcsFlagsAndSunPointState)
{
    struct Case {
        unsigned byte;
        double attitude, refs, time, mode, recommend, sunPoint;
    };
    // Byte 196 holds flags in bits 7, 6, 5 and 4, and a state in its low three bits; for example
    // 0xD0 sets bits 7, 6 and 4, and 0x0F has low bits 7.
    for (const Case& c : {Case{0x20, 0, 0, 1, 0, 1, 0}, Case{0xD0, 1, 1, 0, 1, 0, 0}, Case{0x03, 0, 0, 0, 0, 0, 3},
                          Case{0x04, 0, 0, 0, 0, 0, 4}, Case{0xFD, 1, 1, 1, 1, 1, 5}, Case{0x0F, 0, 0, 0, 0, 0, 7}}) {
        BeaconBuilder b;
        b.U8(196, c.byte);
        const TelemetryRecord& r = Decode(b);
        EXPECT_EQ(r.values[34], c.attitude) << c.byte;
        EXPECT_EQ(r.values[35], c.refs) << c.byte;
        EXPECT_EQ(r.values[36], c.time) << c.byte;
        EXPECT_EQ(r.values[37], c.mode) << c.byte;
        EXPECT_EQ(r.values[38], c.recommend) << c.byte;
        EXPECT_EQ(r.values[39], c.sunPoint) << c.byte;
    }
}

TEST_F(DecoderTest, LinkHeaderHalvesTheFirstFourBytesHalvesToEven)
{
    BeaconBuilder b;
    b.U8(1, 0x82).U8(2, 0x84).U8(3, 0x86).U8(4, 0x88).U8(8, 0x41).U8(9, 0x42).U8(10, 0x43).U8(11, 0x44);
    EXPECT_EQ(Decode(b).linkHeader, "ABCD -> ABCD");

    BeaconBuilder odd;
    odd.U8(1, 0x83).U8(2, 0x85).U8(3, 0x01).U8(4, 0xFF);  // 65.5 -> 66, 66.5 -> 66, 0.5 -> 0, 127.5 -> 128
    const std::string header = Decode(odd).linkHeader;
    EXPECT_EQ(header.substr(0, 4), std::string("BB") + '\0' + static_cast<char>(128));
}

TEST(FrameLogLine, IsTheReceiveTimeABarAndTheDump)
{
    // Empty inputs still give the separator with its spaces.
    EXPECT_EQ(FrameLogLine("2022-08-18 12:30:45.250 UTC", "DUMP"), "2022-08-18 12:30:45.250 UTC | DUMP");
    EXPECT_EQ(FrameLogLine("", ""), " | ");
}

// What a load does: each beacon decoded in place into the store's next slot.
class StoreDecodingTest : public ::testing::Test {
protected:
    void Decode(const BeaconBuilder& beacon, std::string_view timestamp)
    {
        const std::string& payload = beacon.payload();
        // AppendSlot gives the slot to fill in place, so nothing is copied into the store.
        DecodeBeacon(BeaconBytes(reinterpret_cast<const std::uint8_t*>(payload.data()), kBeaconLength), timestamp,
                     *store.AppendSlot());
    }

    RecordStore store;
};

TEST_F(StoreDecodingTest, ResetStartsAgainAtSlotOneAndKeepsOldSlots)
{
    BeaconBuilder first;
    first.U8(51, 1);
    Decode(first, "a");
    Decode(first, "b");
    // ResetCount sets the count back to zero without clearing any slots.
    store.ResetCount();
    BeaconBuilder second;
    second.U8(51, 2);
    Decode(second, "c");
    EXPECT_EQ(store.recordCount(), 1);
    EXPECT_EQ(store.slot(1).rxTimestamp, "c");
    EXPECT_EQ(store.slot(1).values[0], 2);
    EXPECT_EQ(store.slot(2).rxTimestamp, "b");  // stale until overwritten
    EXPECT_EQ(store.slot(3).rxTimestamp, "");  // never written
}

TEST_F(StoreDecodingTest, AFullStoreKeepsTheNewestRecord)
{
    // Filling to kCapacity with bare timestamps makes the next append the first to overflow.
    for (int i = 0; i < RecordStore::kCapacity; ++i)
        store.AppendSlot()->rxTimestamp = "old " + std::to_string(i + 1);
    BeaconBuilder newest;
    newest.U8(51, 9);
    Decode(newest, "late");
    EXPECT_EQ(store.recordCount(), RecordStore::kCapacity);
    EXPECT_EQ(store.droppedCount(), 1);
    // The oldest record is dropped, and the slots shift so that slot 1 is always the oldest kept.
    EXPECT_EQ(store.slot(1).rxTimestamp, "old 2");
    EXPECT_EQ(store.slot(RecordStore::kCapacity).rxTimestamp, "late");
    EXPECT_EQ(store.slot(RecordStore::kCapacity).values[0], 9);
}

}  // namespace
}  // namespace orva
