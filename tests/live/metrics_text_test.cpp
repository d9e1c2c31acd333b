/*
 * Checks the Prometheus text that MetricsText renders from a StationHealth and a version string.
 * Label escaping is tested on its own through PrometheusLabelValue. The rest of the tests render a
 * health, split the text with Parse into samples, TYPE lines and HELP counts, and compare each
 * family with the health fields they set. Decoded field values are checked against the JSON Lines
 * export of the same record, so both outputs must print each number the same way.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <map>
#include <sstream>

#include "decoder/field_table.h"
#include "decoder/frame_decoder.h"
#include "examples/beacon_builder.h"
#include "export/jsonl_export.h"
#include "sources/kiss_framing.h"
#include "live/metrics_text.h"

namespace orva::test {
namespace {

using namespace std::chrono;

// One case: a raw label value and the exact text it must become once escaped.
struct LabelCase {
    std::string value;
    std::string escaped;
};

class LabelValueTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelValueTest, IsEscapedAsTheFormatWants)
{
    EXPECT_EQ(PrometheusLabelValue(GetParam().value), GetParam().escaped);
}

// The cases are a plain name, a quote, a backslash, a newline (which becomes the two characters
// backslash and n), all three mixed, and the empty string, which stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, LabelValueTest,
                         ::testing::Values(LabelCase{"bus_voltage", "bus_voltage"}, LabelCase{R"(a"b)", R"(a\"b)"},
                                           LabelCase{R"(a\b)", R"(a\\b)"}, LabelCase{"a\nb", R"(a\nb)"},
                                           LabelCase{"0.1.0-\"x\"\\\n", R"(0.1.0-\"x\"\\\n)"}, LabelCase{"", ""}));

// The samples of a text: "name{labels}" -> value text. Comments are kept
// apart, so that a test sees every family's HELP and TYPE.
struct Exposition {
    std::map<std::string, std::string> samples;
    std::map<std::string, std::string> types;  // name -> type
    std::map<std::string, int> helps;
};

// HELP lines are counted per name, so a family described twice shows 2. Every other line that is
// not a comment is split at its last space, so the key keeps the name and braces and the value is
// the last word. A repeated sample key fails the test.
Exposition Parse(const std::string& text)
{
    Exposition parsed;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("# HELP ", 0) == 0) {
            // The name runs from after "# HELP " up to the next space; for "# HELP orva_connected
            // 1 when..." this gives "orva_connected".
            ++parsed.helps[line.substr(7, line.find(' ', 7) - 7)];
        } else if (line.rfind("# TYPE ", 0) == 0) {
            const auto space = line.find(' ', 7);
            // The type is all the text after the name, for example "counter" or "gauge".
            parsed.types[line.substr(7, space - 7)] = line.substr(space + 1);
        } else {
            const auto space = line.rfind(' ');
            EXPECT_TRUE(parsed.samples.emplace(line.substr(0, space), line.substr(space + 1)).second) << line;
        }
    }
    return parsed;
}

// A record with a value in every field that the builder's bytes give.
TelemetryRecord SomeRecord()
{
    samples::BeaconBuilder b;
    for (int byte = 1; byte <= 272; ++byte)
        b.U8(byte, static_cast<unsigned>(byte * 37 % 251));
    const std::string frame = std::string(1, '\0') + b.payload();  // a KISS data frame's command byte first
    return DecodeBeacon(BeaconPayload(frame), "2026-12-12 09:52:05.123");
}

// 5123 ms is 5 s and 123 ms, so this is 09:52:05.123 UTC on the day used in SomeRecord's time
// text.
const UtcMilliseconds kFrameTime = sys_days{year{2026} / 12 / 12} + hours{9} + minutes{52} + milliseconds{5123};

TEST(MetricsText, EveryFamilyHasHelpAndTypeAndNoSampleBeforeTheFirstFrame)
{
    const Exposition parsed = Parse(MetricsText(StationHealth{}, "1.2.3"));
    for (const char* name :
         {"orva_frames_received_total", "orva_frames_logged_total", "orva_frames_not_logged_total", "orva_connected",
          "orva_reconnects_total", "orva_last_frame_timestamp_seconds", "orva_outbox_items",
          "orva_outbox_rejected_total", "orva_alarm_state", "orva_field_value", "orva_build_info"}) {
        // Each family must have exactly one HELP and one TYPE line, even when it has no sample.
        EXPECT_EQ(parsed.helps.count(name), 1u) << name;
        EXPECT_EQ(parsed.types.count(name), 1u) << name;
    }
    EXPECT_EQ(parsed.types.at("orva_frames_received_total"), "counter");
    EXPECT_EQ(parsed.types.at("orva_connected"), "gauge");
    EXPECT_EQ(parsed.samples.count("orva_last_frame_timestamp_seconds"), 0u);
    // No frame, no forwarder, no limit: those families have no sample.
    for (const auto& [name, value] : parsed.samples)
        for (const char* empty : {"orva_field_value", "orva_outbox_", "orva_alarm_state"})
            EXPECT_NE(name.rfind(empty, 0), 0u) << name;
    // build_info carries the version as a label and the constant value 1.
    EXPECT_EQ(parsed.samples.at("orva_build_info{version=\"1.2.3\"}"), "1");
}

TEST(MetricsText, CountsAndTheLastFrameTimeAreTheHealths)
{
    StationHealth health;
    health.connected = true;
    health.framesReceived = 1234;
    health.framesLogged = 1230;
    health.framesNotLogged = 4;
    health.reconnects = 7;
    health.lastFrameTime = kFrameTime;
    const Exposition parsed = Parse(MetricsText(health, "v"));
    EXPECT_EQ(parsed.samples.at("orva_connected"), "1");
    EXPECT_EQ(parsed.samples.at("orva_frames_received_total"), "1234");
    EXPECT_EQ(parsed.samples.at("orva_frames_logged_total"), "1230");
    EXPECT_EQ(parsed.samples.at("orva_frames_not_logged_total"), "4");
    EXPECT_EQ(parsed.samples.at("orva_reconnects_total"), "7");
    // Seconds with the milliseconds, read back to the very millisecond.
    const std::string stamp = parsed.samples.at("orva_last_frame_timestamp_seconds");
    const auto dot = stamp.find('.');
    // stamp.size() - dot counts the dot and the digits after it, so a result of 4 means exactly
    // three digits of milliseconds.
    ASSERT_EQ(stamp.size() - dot, 4u) << stamp;
    // Whole seconds times 1000, plus the milliseconds, must give back the frame time's epoch
    // milliseconds.
    EXPECT_EQ(std::stoll(stamp.substr(0, dot)) * 1000 + std::stoll(stamp.substr(dot + 1)),
              kFrameTime.time_since_epoch().count());
}

TEST(MetricsText, FieldValuesAreTheJsonLinesValues)
{
    StationHealth health;
    health.lastRecord = SomeRecord();
    // Field 5 becomes NaN; where the JSON line has null, the metric text must be "NaN".
    health.lastRecord->values[5] = std::nan("");
    const Exposition parsed = Parse(MetricsText(health, "v"));
    std::string line;
    // The same record rendered as one JSON line and parsed back gives the values to compare.
    AppendJsonLine(line, *health.lastRecord, 1);
    const nlohmann::json object = nlohmann::json::parse(line);
    int checked = 0;
    for (const FieldInfo& field : FieldTable()) {
        const std::string key(field.jsonKey);
        const std::string text = parsed.samples.at("orva_field_value{field=\"" + key + "\"}");
        if (object.at(key).is_null()) {
            EXPECT_EQ(text, "NaN") << key;
        } else {
            EXPECT_EQ(std::stod(text), object.at(key).get<double>()) << key;
            // The same text, so a dashboard and a notebook agree to the digit.
            EXPECT_EQ(text, object.at(key).dump()) << key;
        }
        ++checked;
    }
    // This proves that every entry of FieldTable had a sample and was checked.
    EXPECT_EQ(checked, kFieldCount);
}

TEST(MetricsText, AlarmStatesAreTheAnnouncedOnesForFieldsWithALimitOnly)
{
    StationHealth health;
    // Fields 11 to 14 get limits, 13 and 14 with just one threshold each; field 20 gets none.
    health.limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
    health.limits.fields[12] = {7.0, 7.4, 8.4, 8.6};
    health.limits.fields[13] = {std::nullopt, std::nullopt, 8.4, std::nullopt};
    health.limits.fields[14] = {7.0, std::nullopt, std::nullopt, std::nullopt};
    health.announced[11] = AlarmState::RedLow;
    health.announced[12] = AlarmState::YellowHigh;
    health.announced[13] = AlarmState::Normal;
    health.announced[14] = AlarmState::RedHigh;
    health.announced[20] = AlarmState::RedHigh;  // no limit: not a metric
    const Exposition parsed = Parse(MetricsText(health, "v"));
    const auto state = [&](int field) {
        return parsed.samples.at("orva_alarm_state{field=\"" + std::string(FieldTable()[field].jsonKey) + "\"}");
    };
    // RedLow and RedHigh both give 2, YellowHigh gives 1 and Normal gives 0, so the number shows
    // how severe the state is, not which side it is on.
    EXPECT_EQ(state(11), "2");
    EXPECT_EQ(state(12), "1");
    EXPECT_EQ(state(13), "0");
    EXPECT_EQ(state(14), "2");
    int states = 0;
    for (const auto& [name, value] : parsed.samples)
        states += name.rfind("orva_alarm_state{", 0) == 0;
    // Exactly four samples: fields 11 to 14, with field 20 left out.
    EXPECT_EQ(states, 4);
}

TEST(MetricsText, OutboxesShowTheirItemsWhileUsableAndAlwaysWhatWasRejected)
{
    StationHealth health;
    // Each outbox has a name, a usable flag, its item count and its rejected count.
    health.outboxes = {{"sids", true, 12, 1}, {"influx", false, 0, 0}, {"notify", true, 0, 3}};
    const Exposition parsed = Parse(MetricsText(health, "v"));
    EXPECT_EQ(parsed.samples.at("orva_outbox_items{forwarder=\"sids\"}"), "12");
    // An outbox that is not usable has no items sample, but its rejected counter still appears, as
    // 0.
    EXPECT_EQ(parsed.samples.count("orva_outbox_items{forwarder=\"influx\"}"), 0u);
    // A usable outbox with no items still shows "0".
    EXPECT_EQ(parsed.samples.at("orva_outbox_items{forwarder=\"notify\"}"), "0");
    EXPECT_EQ(parsed.samples.at("orva_outbox_rejected_total{forwarder=\"sids\"}"), "1");
    EXPECT_EQ(parsed.samples.at("orva_outbox_rejected_total{forwarder=\"influx\"}"), "0");
    EXPECT_EQ(parsed.samples.at("orva_outbox_rejected_total{forwarder=\"notify\"}"), "3");
    EXPECT_EQ(parsed.types.at("orva_outbox_rejected_total"), "counter");
}

}  // namespace
}  // namespace orva::test
