#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <set>

#include "decoder/field_catalogue.h"
#include "export/jsonl_export.h"

namespace orva {
namespace {

TEST(JsonFieldKeys, SnakeCaseUniqueAndStable)
{
    const auto& keys = JsonFieldKeys();
    const std::set<std::string> unique(keys.begin(), keys.end());
    EXPECT_EQ(unique.size(), keys.size());
    // Lower-case letters and digits in words joined by single underscores.
    for (const std::string& key : keys) {
        const bool charactersFit = std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
        EXPECT_TRUE(charactersFit && !key.empty() && key.front() != '_' && key.back() != '_'
                    && key.find("__") == std::string::npos)
            << key;
    }
    EXPECT_EQ(keys[0], "system_mode");
    EXPECT_EQ(keys[9], "orva_12v_monitor");
    EXPECT_EQ(keys[12], "3_3v_voltage");
    EXPECT_EQ(keys[63], "adcs_body_quat_4");
}

TEST(JsonLines, ALineParsesAndCarriesEveryField)
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 09:52:05.250 UTC";
    record.values[0] = 2;  // NOMINAL
    record.values[1] = 7;  // no such state
    record.values[11] = 8.3214;
    record.values[47] = -0.00001;  // Digital Bus Volt, with an exponent
    record.values[50] = 4294967295.0;
    record.values[57] = 1.0 / 3;  // ADCS Body FR 1, 15 digits
    std::string line;
    AppendJsonLine(line, record, 67);
    ASSERT_EQ(line.back(), '\n');
    ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1);

    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["time"], "2026-12-12T09:52:05.250Z");
    EXPECT_EQ(json["record"], 67);
    EXPECT_EQ(json["system_mode"], 2);
    EXPECT_EQ(json["system_mode_text"], "NOMINAL");
    EXPECT_TRUE(json["sband_sync_state_text"].is_null());
    EXPECT_DOUBLE_EQ(json["bus_voltage"].get<double>(), 8.3214);
    EXPECT_DOUBLE_EQ(json["digital_bus_volt"].get<double>(), -0.00001);
    EXPECT_NE(line.find("\"digital_bus_volt\":-1E-05"), std::string::npos);
    EXPECT_EQ(json["adcs_gps_time"].get<std::uint64_t>(), 4294967295u);
    EXPECT_NEAR(json["adcs_body_fr_1"].get<double>(), 1.0 / 3, 1e-15);
    EXPECT_DOUBLE_EQ(json["adcs_body_quat_1"].get<double>(), 0.0);
    // Every field, and a name beside every state field.
    std::size_t states = 0;
    for (const FieldInfo& field : FieldCatalogue())
        states += field.rendering == Rendering::States;
    EXPECT_EQ(json.size(), 3 + kFieldCount + states);
    EXPECT_EQ(json["heard_by"], nlohmann::json::array());
    EXPECT_NE(line.find("\"tracker_det_temp\":0"), std::string::npos);
}

// Station names come from strangers' uploads: whatever they hold, the line
// stays one valid JSON object that gives them back.
TEST(JsonLines, HeardByListsTheStationsEarliestFirstWhateverTheirNames)
{
    TelemetryRecord record;
    record.rxTimestamp = "2026-12-12 09:52:05 UTC";
    record.heardBy = {"DL1ABC-JO62", "say \"hi\"\\", "tab\there", "line\nbreak", "\xc3\xa9t\xc3\xa9"};
    std::string line;
    AppendJsonLine(line, record, 1);
    ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["heard_by"].get<std::vector<std::string>>(), record.heardBy);
}

// Every time in ISO form with milliseconds, SatNOGS' whole seconds too;
// a time that cannot be read whole is null.
TEST(JsonLines, TimesGetMillisecondsAndATimeThatCannotBeReadWholeIsNull)
{
    struct Case {
        std::string rxTimestamp;
        nlohmann::json time;
    };
    const std::vector<Case> cases = {
        {"2026-12-12 08:14:15.5", "2026-12-12T08:14:15.500Z"},
        {"2026-12-12 23:59:59.999999999", "2026-12-12T23:59:59.999Z"},
        {"2026-12-12 23:59:59.600", "2026-12-12T23:59:59.600Z"},
        {"2026-12-12 08:14:55 UTC", "2026-12-12T08:14:55.000Z"},
        {"2026-12-12 08:14:55", "2026-12-12T08:14:55.000Z"},  // as SatNOGS exports carry it
        // Read as midnight once; nothing now.
        {"2026-12-12T08:14:30", nullptr},
        {"2026-12-12T08:14:15.5Z", nullptr},
        {"2026-12-12 8:14:40", nullptr},
        {"2026-12-12 25:14:30", nullptr},
        {"2026-12-12 08:14:55;x", nullptr},
        {"2026-12-12", nullptr},
        {"garbled", nullptr},
    };
    for (const Case& c : cases) {
        TelemetryRecord record;
        record.rxTimestamp = c.rxTimestamp;
        std::string line;
        AppendJsonLine(line, record, 1);
        EXPECT_EQ(nlohmann::json::parse(line)["time"], c.time) << c.rxTimestamp;
    }
}

}  // namespace
}  // namespace orva
