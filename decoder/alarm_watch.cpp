/*
 * Turns telemetry values and frame arrivals into alarm events with ready-made text. For each field
 * with any limit, AlarmWatch keeps the state last reported plus a pending state and its run count,
 * and reports a new state only after `persist` records in a row show it. SilenceWatch keeps the
 * time of the last frame: Check reports silence once it is due, and Heard reports the link back
 * only after such a report. Times are ISO UTC, and numbers are written with "." as the decimal
 * point.
 */
#include "decoder/alarm_watch.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"

namespace orva {
namespace {

// "red low", "yellow high": the limit as the text names it, from the
// state's name ("RED_LOW").
std::string LimitName(AlarmState state)
{
    std::string name(AlarmStateName(state));
    // "RED_LOW" becomes "red low".
    for (char& c : name)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

AlarmEvent FieldEvent(int field, double value, AlarmState state, const LimitCrossing& crossing, UtcMilliseconds time)
{
    const FieldInfo& info = FieldTable()[static_cast<std::size_t>(field)];
    AlarmEvent event;
    event.state = state;
    event.time = FormatIsoUtc(time);
    event.field = info.caption;
    // A field without a rendering of its own falls back to the general number text.
    event.value = RenderFieldValue(field, value, '.').value_or(GeneralNumberText(value, '.'));
    event.unit = info.unit;
    if (crossing.limit)
        event.limit = GeneralNumberText(*crossing.limit, '.');

    event.text = "ALARM " + event.time + ' ' + event.field + ' ' + event.value;
    if (!event.unit.empty())
        event.text += ' ' + event.unit;
    event.text += ' ';
    event.text += AlarmStateName(state);
    // For example: "ALARM <time> Bus Voltage 8.7 RED_HIGH (red high 8.6)". Without a crossed
    // limit, the text ends in "(within limits)" instead.
    event.text += event.limit.empty() ? " (within limits)" : " (" + LimitName(state) + ' ' + event.limit + ')';
    return event;
}

AlarmEvent LinkEvent(AlarmState state, UtcMilliseconds time, std::string_view why)
{
    AlarmEvent event;
    event.state = state;
    event.time = FormatIsoUtc(time);
    event.text = "ALARM " + event.time + ' ' + std::string(AlarmStateName(state)) + " (" + std::string(why) + ')';
    return event;
}

}  // namespace

AlarmState CrossingState(const LimitCrossing& crossing)
{
    switch (crossing.level) {
    case LimitLevel::Within: return AlarmState::Normal;
    case LimitLevel::Yellow: return crossing.high ? AlarmState::YellowHigh : AlarmState::YellowLow;
    case LimitLevel::Red: return crossing.high ? AlarmState::RedHigh : AlarmState::RedLow;
    }
    // Reached only for a level outside the listed cases; it keeps a return on every path.
    return AlarmState::Normal;
}

std::string_view AlarmStateName(AlarmState state)
{
    switch (state) {
    case AlarmState::Normal: return "NORMAL";
    case AlarmState::YellowLow: return "YELLOW_LOW";
    case AlarmState::YellowHigh: return "YELLOW_HIGH";
    case AlarmState::RedLow: return "RED_LOW";
    case AlarmState::RedHigh: return "RED_HIGH";
    case AlarmState::Silent: return "SILENT";
    case AlarmState::Heard: return "HEARD";
    }
    return "NORMAL";
}

// A persist below 1 is raised to 1, so each change needs at least one record.
AlarmWatch::AlarmWatch(const Limits& limits, int persist) : limits_(limits), persist_(std::max(1, persist)) {}

std::vector<AlarmEvent> AlarmWatch::Watch(const TelemetryRecord& record, UtcMilliseconds time)
{
    std::vector<AlarmEvent> events;
    for (int field = 0; field < kFieldCount; ++field) {
        const FieldLimits& limits = limits_.fields[static_cast<std::size_t>(field)];
        // Fields with no limit are skipped and never raise an event.
        if (!limits.any())
            continue;
        FieldWatch& watch = fields_[static_cast<std::size_t>(field)];
        const double value = record.values[static_cast<std::size_t>(field)];
        // A value that is no number says nothing about the field: the state
        // stays, but a change under way no longer holds "in a row".
        if (std::isnan(value)) {
            watch.held = 0;
            continue;
        }
        const LimitCrossing crossing = limits.Crossing(value);
        const AlarmState seen = CrossingState(crossing);
        // Coming back to the reported state cancels any pending change.
        if (seen == watch.state) {
            watch.held = 0;
            continue;
        }
        // A different new state restarts the count. With persist 3 and a Normal state, the records
        // YELLOW, YELLOW, RED, RED, RED report RED on the fifth record only.
        if (watch.held > 0 && seen == watch.pending) {
            ++watch.held;
        } else {
            watch.pending = seen;
            watch.held = 1;
        }
        if (watch.held < persist_)
            continue;
        // The event carries the value of the record that completed the run.
        watch.state = seen;
        watch.held = 0;
        events.push_back(FieldEvent(field, value, seen, crossing, time));
    }
    return events;
}

std::optional<AlarmEvent> SilenceWatch::Heard(UtcMilliseconds time)
{
    // lastHeard_ moves on every frame, silent or not, so Check always measures from the latest
    // frame.
    const UtcMilliseconds before = lastHeard_;
    lastHeard_ = time;
    if (!silent_)
        return std::nullopt;
    silent_ = false;
    return LinkEvent(AlarmState::Heard, time, "a frame again; the last before it " + FormatIsoUtc(before));
}

std::optional<AlarmEvent> SilenceWatch::Check(UtcMilliseconds now)
{
    // Once silent, Check reports nothing more until Heard clears the flag, so each silence gives
    // one event.
    if (silent_ || now < dueAt())
        return std::nullopt;
    silent_ = true;
    return LinkEvent(AlarmState::Silent, now, "no frame since " + FormatIsoUtc(lastHeard_));
}

}  // namespace orva
