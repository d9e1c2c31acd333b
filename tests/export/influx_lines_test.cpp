/*
 * Checks the line-protocol points built from telemetry records. A point has a measurement with an
 * optional station tag, and one field per value. Whole-number kinds carry an "i" suffix, and a
 * quoted text sits beside a state that has a name. NaN values are left out, and a stations count
 * appears only when heardBy is non-empty. The time is the receive time in nanoseconds, and there
 * is no line when that time cannot be read. Parse splits a line back into head, fields and time
 * for comparison. InfluxPointTimes and GiveOwnTime give records within one millisecond their own
 * repeatable nanosecond offsets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "decoder/field_catalogue.h"
#include "export/influx_lines.h"
#include "export/jsonl_export.h"

namespace orva {
namespace {

struct Point {
    std::string head;  // measurement and tags
    std::map<std::string, std::string> fields;  // key -> value text
    std::string time;
};

// Reads back a line without escaped spaces or commas in its field values.
Point Parse(const std::string& line)
{
    Point point;
    // The first space ends the measurement and tags, and the last space begins the time. This only
    // holds while no field value contains a space.
    const std::size_t fieldsAt = line.find(' ');
    const std::size_t timeAt = line.rfind(' ');
    point.head = line.substr(0, fieldsAt);
    // The length drops the line's last character, so Parse expects a trailing newline. That is why
    // callers append "\n" to points built without one.
    point.time = line.substr(timeAt + 1, line.size() - timeAt - 2);
    const std::string fields = line.substr(fieldsAt + 1, timeAt - fieldsAt - 1);
    std::size_t start = 0;
    while (start < fields.size()) {
        std::size_t end = fields.find(',', start);
        if (end == std::string::npos)
            end = fields.size();
        const std::string pair = fields.substr(start, end - start);
        // Each pair is split at its first '=', so a value may itself contain '=' but not ','.
        point.fields[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        start = end + 1;
    }
    return point;
}

// All values start at zero, so any field not set below is written as a plain zero.
TelemetryRecord Sample()
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 08:14:05.123 UTC";
    for (double& value : record.values)
        value = 0;
    record.values[0] = 2;  // System Mode NOMINAL
    record.values[1] = 7;  // SBAND Sync State: a code without a name
    record.values[5] = -12;  // UHF Temperature, a whole number below zero
    record.values[11] = 8.3214;  // Bus Voltage
    record.values[12] = 3;  // 3.3V Voltage: a float even when whole
    // Field 13 is the one the cases expect to be missing as 3_3v_current.
    record.values[13] = std::nan("");  // not a number: left out
    record.values[47] = -0.00001;
    record.values[50] = 4294967295.0;
    return record;
}

TEST(InfluxLines, EachFieldHasTheTypeOfItsKind)
{
    // An empty callsign gives a head of just the measurement, with no station tag.
    const auto line = InfluxLine(Sample(), "");
    ASSERT_TRUE(line);
    ASSERT_EQ(line->back(), '\n');
    const Point point = Parse(*line);
    EXPECT_EQ(point.head, "orva_kx");
    const struct {
        const char* key;
        const char* value;  // nullptr: not in the line
    } cases[] = {
        {"system_mode", "2i"},          {"system_mode_text", "\"NOMINAL\""},
        {"sband_sync_state", "7i"},     {"sband_sync_state_text", nullptr},
        {"uhf_temperature", "-12i"},    {"bus_voltage", "8.3214"},
        {"3_3v_voltage", "3"},          {"3_3v_current", nullptr},
        {"digital_bus_volt", "-1E-05"}, {"adcs_gps_time", "4294967295i"},
    };
    // A nullptr value in the cases means the key must be absent. Otherwise the key must be present
    // with exactly that text.
    for (const auto& c : cases) {
        const auto found = point.fields.find(c.key);
        if (c.value == nullptr)
            EXPECT_EQ(found, point.fields.end()) << c.key;
        else
            EXPECT_TRUE(found != point.fields.end() && found->second == c.value)
                << c.key << " = " << (found == point.fields.end() ? "(none)" : found->second);
    }
}

TEST(InfluxLines, EveryValueIsThereUnderItsJsonLinesKey)
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 08:14:05.000 UTC";
    // Values cycle through 0, 1 and 2, so no field is NaN and every field must appear.
    for (std::size_t i = 0; i < record.values.size(); ++i)
        record.values[i] = static_cast<double>(i % 3);
    const Point point = Parse(*InfluxLine(record, ""));
    for (const std::string& key : JsonFieldKeys())
        EXPECT_EQ(point.fields.count(key), 1u) << key;
}

TEST(InfluxLines, StationsCountsWhoHeardTheBeaconWhereTheSourceSays)
{
    TelemetryRecord record = Sample();
    // With heardBy empty there is no stations field at all, rather than "0i".
    EXPECT_EQ(Parse(*InfluxLine(record, "")).fields.count("stations"), 0u);
    record.heardBy = {"DL1ABC-JO62", "OK1XYZ-JN79", "W1AW-FN31"};
    EXPECT_EQ(Parse(*InfluxLine(record, "")).fields.at("stations"), "3i");
}

// Worked case: "1970-01-01 00:00:01.000 UTC" is one second after the epoch, which gives
// 1000000000. A time without the " UTC" suffix is read the same way.
TEST(InfluxLines, TheTimeIsTheReceiveTimeInNanoseconds)
{
    const struct {
        std::string rxTimestamp;
        std::string nanoseconds;
    } cases[] = {
        {"2026-12-12 08:14:05.123 UTC", "1797063245123000000"},
        {"1970-01-01 00:00:01.000 UTC", "1000000000"},
        {"2026-12-12 20:00:00", "1797105600000000000"},  // as SatNOGS exports carry it
    };
    for (const auto& c : cases) {
        TelemetryRecord record = Sample();
        record.rxTimestamp = c.rxTimestamp;
        EXPECT_EQ(Parse(*InfluxLine(record, "")).time, c.nanoseconds) << c.rxTimestamp;
    }
    TelemetryRecord noTime = Sample();
    noTime.rxTimestamp = "yesterday";
    // An unreadable receive time yields an empty optional instead of a line without a time.
    EXPECT_FALSE(InfluxLine(noTime, ""));
}

TEST(InfluxLines, RecordsOfOneMillisecondGetTimesOfTheirOwnTheSameOnEveryResend)
{
    // Two beacons of one millisecond: the second has no name for its state,
    // so a merged point would show the first one's text beside its code.
    TelemetryRecord first = Sample();
    first.values[0] = 2;
    TelemetryRecord second = Sample();
    second.values[0] = 9;
    TelemetryRecord later = Sample();
    later.rxTimestamp = "2026-12-12 08:14:05.124 UTC";
    // Expected, traced from the list below: first gets ...123000000, second ...123000001, and
    // second again ...123000002. Later, one millisecond on, gets ...124000000, and first sent once
    // more gets ...123000000 again.
    const std::vector<TelemetryRecord> received{first, second, second, later, first};
    const std::vector<std::string> expected{"1797063245123000000", "1797063245123000001", "1797063245123000002",
                                            "1797063245124000000", "1797063245123000000"};

    // Each call builds a fresh InfluxPointTimes, so two calls returning equal lists show a resend
    // gets the same times.
    const auto times = [&received] {
        InfluxPointTimes pointTimes;
        std::vector<std::string> made;
        for (const TelemetryRecord& record : received)
            made.push_back(Parse(*InfluxPoint(record, "DL1ABC", pointTimes) + "\n").time);
        return made;
    };
    EXPECT_EQ(times(), expected);
    EXPECT_EQ(times(), expected);  // sent again: the same points

    // Points read back from a file get the same times as those made live.
    InfluxPointTimes fileTimes;
    for (std::size_t i = 0; i < received.size(); ++i) {
        // The two-argument InfluxPoint is used here. GiveOwnTime then rewrites the point's time in
        // place from fileTimes.
        std::string point = *InfluxPoint(received[i], "DL1ABC");
        ASSERT_TRUE(GiveOwnTime(point, fileTimes));
        EXPECT_EQ(Parse(point + "\n").time, expected[i]);
    }
    // A point with no time field cannot be given one, so GiveOwnTime returns false.
    std::string noTime = "orva_kx bus_voltage=1";
    EXPECT_FALSE(GiveOwnTime(noTime, fileTimes));
}

TEST(InfluxLines, TheStationTagIsEscaped)
{
    const struct {
        std::string callsign, tag;
    } cases[] = {
        {"DL1ABC", "station=DL1ABC"},
        {"DL1ABC/P", "station=DL1ABC/P"},
        {"my station", "station=my\\ station"},
        {"a,b=c", "station=a\\,b\\=c"},
    };
    for (const auto& c : cases) {
        const std::string line = *InfluxLine(Sample(), c.callsign);
        // "orva_kx," is 8 characters, so the search starts at the tag's last character. Worked
        // example: the tag "station=DL1ABC" has 14 characters, giving a start of 21. An escaped
        // space inside the tag lies before that point and is skipped.
        EXPECT_EQ(line.substr(0, line.find(' ', 8 + c.tag.size() - 1)), "orva_kx," + c.tag) << c.callsign;
    }
}

}  // namespace
}  // namespace orva
