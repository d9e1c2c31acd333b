/*
 * Builds the status JSON. It starts from the latest record's JSON Lines object, then adds the
 * health counters, the frame age, the alarms, the levels, the display texts and the outboxes;
 * ordered_json keeps that order in the dump. Alarms fills the levels as it goes, so it has to run
 * before the levels are stored. Without a record, "time" is null and the alarms, levels and
 * display are empty.
 */
#include "live/status_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "decoder/field_table.h"
#include "decoder/render_field_value.h"
#include "export/jsonl_export.h"

namespace orva {
namespace {

// In the order the JSON Lines writer puts them, the extras after the record.
using json = nlohmann::ordered_json;

// The JSON Lines writer's own object for the record, so that the page and
// the export can never disagree on a key or a number.
json RecordObject(const TelemetryRecord& record, std::int64_t number)
{
    // Writes one line and parses it back, so every key and number is exactly what the export
    // writes.
    std::string line;
    AppendJsonLine(line, record, number);
    return json::parse(line);
}

// Requires health.lastRecord. Fields with no limit, or with a NaN value, are skipped.
json Alarms(const StationHealth& health, json& levels)
{
    struct Beyond {
        std::size_t field;
        LimitCrossing crossing;
    };
    std::vector<Beyond> beyond;
    const TelemetryRecord& record = *health.lastRecord;
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const FieldLimits& limits = health.limits.fields[i];
        if (!limits.any() || std::isnan(record.values[i]))
            continue;
        if (const LimitCrossing crossing = limits.Crossing(record.values[i]); crossing.level != LimitLevel::Within)
            beyond.push_back({i, crossing});
    }
    // The comparator puts red before anything else, and stable_sort keeps field-table order within
    // each level: yellow 3, red 7, red 9 become 7, 9, 3.
    std::stable_sort(beyond.begin(), beyond.end(), [](const Beyond& a, const Beyond& b) {
        return a.crossing.level == LimitLevel::Red && b.crossing.level != LimitLevel::Red;
    });

    json alarms = json::array();
    for (const Beyond& one : beyond) {
        const FieldInfo& info = FieldTable()[one.field];
        const double value = record.values[one.field];
        const std::string key(info.jsonKey);
        levels[key] = one.crossing.level == LimitLevel::Red ? "red" : "yellow";
        // "text" is empty when the value has no rendering, and "limit" is null when the crossing
        // carries no limit value.
        json alarm = {
            {"field", key},
            {"caption", std::string(info.caption)},
            {"state", std::string(AlarmStateName(CrossingState(one.crossing)))},
            {"announced", std::string(AlarmStateName(health.announced[one.field]))},
            {"value", value},
            {"text", RenderFieldValue(static_cast<int>(one.field), value, '.').value_or("")},
            {"unit", std::string(info.unit)},
            {"limit", one.crossing.limit ? json(*one.crossing.limit) : json(nullptr)},
        };
        alarms.push_back(std::move(alarm));
    }
    return alarms;
}

json Display(const TelemetryRecord& record)
{
    json display = json::object();
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const auto text = RenderFieldValue(static_cast<int>(i), record.values[i], '.');
        // A field without a rendering is null rather than missing, so every key is present.
        display[std::string(FieldTable()[i].jsonKey)] = text ? json(*text) : json(nullptr);
    }
    return display;
}

json Outboxes(const StationHealth& health)
{
    json outboxes = json::array();
    for (const OutboxHealth& outbox : health.outboxes)
        outboxes.push_back({{"forwarder", outbox.forwarder},
                            {"usable", outbox.usable},
                            {"items", outbox.items},
                            {"rejected", outbox.rejected}});
    return outboxes;
}

}  // namespace

std::string StatusJson(const StationHealth& health, UtcMilliseconds now)
{
    // framesReceived is passed as the record number, so the latest record is numbered by the
    // frames counted so far.
    json status = health.lastRecord ? RecordObject(*health.lastRecord, health.framesReceived) : json::object();
    if (!health.lastRecord)
        status["time"] = nullptr;
    status["connected"] = health.connected;
    status["frames_received"] = health.framesReceived;
    status["frames_logged"] = health.framesLogged;
    status["frames_not_logged"] = health.framesNotLogged;
    status["reconnects"] = health.reconnects;
    status["silent"] = health.silent;
    // Clamped at zero if the clock reads earlier than the frame: 1500 ms gives 1.5, and -200 ms
    // gives 0.
    status["last_frame_age_seconds"] = nullptr;
    if (health.lastFrameTime)
        status["last_frame_age_seconds"] =
            static_cast<double>(std::max<std::int64_t>(0, (now - *health.lastFrameTime).count())) / 1000.0;
    json levels = json::object();
    // Alarms fills levels before the next line stores it.
    status["alarms"] = health.lastRecord ? Alarms(health, levels) : json::array();
    status["levels"] = levels;
    status["display"] = health.lastRecord ? Display(*health.lastRecord) : json::object();
    status["outboxes"] = Outboxes(health);
    return status.dump();
}

}  // namespace orva
