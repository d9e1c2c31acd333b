/*
 * Checks StatusJson, which turns a StationHealth and the current time into the JSON that
 * /status.json serves. That JSON holds the last record's fields as AppendJsonLine writes them, the
 * health counters and the age of the last frame. It also holds a display map of each field's
 * rendered text, the outboxes, and the fields now beyond a limit as alarms and levels. Records are
 * decoded from beacons built with BeaconBuilder, so their values are those of real decoding.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>

#include "decoder/field_table.h"
#include "decoder/frame_decoder.h"
#include "decoder/render_field_value.h"
#include "examples/beacon_builder.h"
#include "export/jsonl_export.h"
#include "sources/kiss_framing.h"
#include "live/status_json.h"

namespace orva::test {
namespace {

using namespace std::chrono;
using nlohmann::json;

// Finds a field's index by its JSON key with a linear search; an unknown key fails the test and
// gives 0.
int FieldOf(std::string_view key)
{
    for (std::size_t i = 0; i < FieldTable().size(); ++i)
        if (FieldTable()[i].jsonKey == key)
            return static_cast<int>(i);
    ADD_FAILURE() << key;
    return 0;
}

// Indices into FieldTable, into limits.fields and into announced.
const int kBusVoltage = FieldOf("bus_voltage");
const int kBattery1 = FieldOf("battery_1_voltage");
const int kBattery2 = FieldOf("battery_2_voltage");

// Bus Voltage and both battery voltages (payload bytes 151, 171 and 173,
// 0.008862 V a step) read these; every other byte is 0.
TelemetryRecord VoltagesRecord(unsigned bus, unsigned battery1, unsigned battery2)
{
    samples::BeaconBuilder b;
    b.U16(151, bus).U16(171, battery1).U16(173, battery2);
    // BeaconPayload is handed a KISS data frame, so a zero command byte goes in front of the
    // payload.
    const std::string frame = std::string(1, '\0') + b.payload();  // a KISS data frame's command byte first
    return DecodeBeacon(BeaconPayload(frame), "2026-12-12 09:52:05.123");
}

// 5123 ms is 5.123 s, the same time as the decoded record's timestamp.
const UtcMilliseconds kFrameTime = sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + milliseconds{5123};

StationHealth Receiving()
{
    StationHealth health;
    health.connected = true;
    // 42 received equals 41 logged plus 1 not logged.
    health.framesReceived = 42;
    health.framesLogged = 41;
    health.framesNotLogged = 1;
    health.reconnects = 2;
    health.lastFrameTime = kFrameTime;
    // 900 steps are 900 × 0.008862 = 7.9758 V for each of the three voltages.
    health.lastRecord = VoltagesRecord(900, 900, 900);
    return health;
}

TEST(StatusJson, HoldsTheRecordAsItsJsonLinesObject)
{
    const StationHealth health = Receiving();
    // The current time is 2.5 s after the frame, which gives last_frame_age_seconds 2.5.
    const json status = json::parse(StatusJson(health, kFrameTime + milliseconds{2500}));
    std::string line;
    // The line's record number is framesReceived, which is why "record" reads 42.
    AppendJsonLine(line, *health.lastRecord, health.framesReceived);
    const json record = json::parse(line);
    // Every key of the JSON line appears in the status with the same value.
    for (const auto& [key, value] : record.items())
        EXPECT_EQ(status.at(key), value) << key;
    EXPECT_EQ(status.at("record"), 42);
    EXPECT_EQ(status.at("connected"), true);
    EXPECT_EQ(status.at("frames_received"), 42);
    EXPECT_EQ(status.at("frames_logged"), 41);
    EXPECT_EQ(status.at("frames_not_logged"), 1);
    EXPECT_EQ(status.at("reconnects"), 2);
    EXPECT_DOUBLE_EQ(status.at("last_frame_age_seconds").get<double>(), 2.5);
    // No limits are set, so there are no alarms.
    EXPECT_TRUE(status.at("alarms").empty());
}

TEST(StatusJson, BeforeTheFirstFrameHasNoRecordAndNoAge)
{
    StationHealth health;
    // The entries map in order to forwarder, usable, items and rejected, as the expected JSON
    // shows.
    health.outboxes = {{"sids", true, 3, 0}};
    const json status = json::parse(StatusJson(health, kFrameTime));
    // Without a frame, time and age are null rather than absent.
    EXPECT_TRUE(status.at("time").is_null());
    EXPECT_TRUE(status.at("last_frame_age_seconds").is_null());
    EXPECT_EQ(status.at("frames_received"), 0);
    for (const FieldInfo& field : FieldTable())
        EXPECT_FALSE(status.contains(std::string(field.jsonKey))) << field.jsonKey;
    EXPECT_TRUE(status.at("display").empty());
    EXPECT_EQ(status.at("outboxes"), json::parse(R"([{"forwarder":"sids","usable":true,"items":3,"rejected":0}])"));
}

TEST(StatusJson, DisplayIsEveryValueAsTheWindowShowsIt)
{
    const StationHealth health = Receiving();
    const json display = json::parse(StatusJson(health, kFrameTime)).at("display");
    ASSERT_EQ(display.size(), static_cast<std::size_t>(kFieldCount));
    for (int i = 0; i < kFieldCount; ++i) {
        // Rendered with '.' as the decimal separator; a value that renders to nothing must appear
        // as null.
        const auto shown = RenderFieldValue(i, health.lastRecord->values[static_cast<std::size_t>(i)], '.');
        const json& text = display.at(std::string(FieldTable()[static_cast<std::size_t>(i)].jsonKey));
        if (shown)
            EXPECT_EQ(text, *shown) << i;
        else
            EXPECT_TRUE(text.is_null()) << i;
    }
}

TEST(StatusJson, AlarmsAreTheFieldsBeyondALimitNowRedFirstWithTheAlarmLinesStateNames)
{
    StationHealth health = Receiving();
    // 800 steps (7.0896 V) lie between 7.0 and 7.4, 1100 steps (9.7482 V) lie above 8.6, and 900
    // steps lie within all bounds.
    const FieldLimits voltage{7.0, 7.4, 8.4, 8.6};
    health.limits.fields[static_cast<std::size_t>(kBusVoltage)] = voltage;
    health.limits.fields[static_cast<std::size_t>(kBattery1)] = voltage;
    health.limits.fields[static_cast<std::size_t>(kBattery2)] = voltage;
    // 7.0896 V yellow low, 9.7482 V red high, 7.9758 V within; the bus's
    // state was not yet announced (--alarm-persist), the battery's was.
    health.lastRecord = VoltagesRecord(800, 1100, 900);
    // Only battery 1 has an announced state; the bus's announced state stays NORMAL.
    health.announced[static_cast<std::size_t>(kBattery1)] = AlarmState::RedHigh;
    const json status = json::parse(StatusJson(health, kFrameTime));
    const json& alarms = status.at("alarms");
    // Battery 2 is within its limits and so is left out.
    ASSERT_EQ(alarms.size(), 2u) << alarms;
    const auto key = [](int field) { return std::string(FieldTable()[static_cast<std::size_t>(field)].jsonKey); };

    // Red comes before yellow, so battery 1 is listed first.
    EXPECT_EQ(alarms[0].at("field"), key(kBattery1));
    EXPECT_EQ(alarms[0].at("caption"), std::string(FieldTable()[static_cast<std::size_t>(kBattery1)].caption));
    EXPECT_EQ(alarms[0].at("state"), std::string(AlarmStateName(AlarmState::RedHigh)));
    EXPECT_EQ(alarms[0].at("announced"), "RED_HIGH");
    // The limit is the bound that was crossed: 8.6 for red high here, 7.4 for the bus's yellow low
    // below.
    EXPECT_EQ(alarms[0].at("limit"), 8.6);
    EXPECT_EQ(alarms[0].at("value"), health.lastRecord->values[static_cast<std::size_t>(kBattery1)]);
    EXPECT_EQ(alarms[0].at("text"),
              *RenderFieldValue(kBattery1, health.lastRecord->values[static_cast<std::size_t>(kBattery1)], '.'));
    EXPECT_EQ(alarms[0].at("unit"), "V");

    EXPECT_EQ(alarms[1].at("field"), key(kBusVoltage));
    EXPECT_EQ(alarms[1].at("state"), "YELLOW_LOW");
    EXPECT_EQ(alarms[1].at("announced"), "NORMAL");
    EXPECT_EQ(alarms[1].at("limit"), 7.4);

    // levels maps each alarming field's key to its colour only.
    EXPECT_EQ(status.at("levels"), (json{{key(kBattery1), "red"}, {key(kBusVoltage), "yellow"}}));
}

}  // namespace
}  // namespace orva::test
