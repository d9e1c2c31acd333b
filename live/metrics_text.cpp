/*
 * Renders one StationHealth snapshot as Prometheus text. MetricsText appends, in a fixed order, a
 * header pair from Family for each metric and then one Sample line per known value. Number, Count,
 * UnixSeconds and AlarmLevel turn values into sample text, and every label value goes through
 * PrometheusLabelValue. Nothing is kept between calls, so each scrape builds its text anew.
 */
#include "live/metrics_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "decoder/field_table.h"
#include "decoder/number_text.h"

namespace orva {
namespace {

// The help text is appended as given, unescaped, so it must not contain a line feed or it would
// break the exposition format.
void Family(std::string& text, std::string_view name, std::string_view type, std::string_view help)
{
    text.append("# HELP ").append(name).append(" ").append(help).append("\n");
    text.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// An empty label gives the bare name; otherwise one label is written with its value escaped, e.g.
// name a, label field, value x"y gives a{field="x\"y"} followed by the value.
void Sample(std::string& text, std::string_view name, std::string_view label, std::string_view labelValue,
            std::string_view value)
{
    text.append(name);
    if (!label.empty())
        text.append("{").append(label).append("=\"").append(PrometheusLabelValue(labelValue)).append("\"}");
    text.append(" ").append(value).append("\n");
}

void Sample(std::string& text, std::string_view name, std::string_view value) { Sample(text, name, {}, {}, value); }

// A value as the JSON Lines export writes it (the same 15 significant
// digits), or the format's own words for what is no finite number.
std::string Number(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    return GeneralNumberText(value, '.');
}

std::string Count(std::int64_t count) { return std::to_string(count); }

// Unix seconds with milliseconds: "1765533125.123". Receive times are
// the station's clock's, after 1970.
std::string UnixSeconds(UtcMilliseconds time)
{
    // Negative times are clamped to 0 so that each fraction digit stays within '0'..'9'; e.g. 5007
    // ms gives fraction 7, digits 0, 0, 7 and "5.007".
    const std::int64_t ms = std::max<std::int64_t>(0, time.time_since_epoch().count());
    const std::int64_t fraction = ms % 1000;
    std::string text = std::to_string(ms / 1000) + ".";
    text += static_cast<char>('0' + fraction / 100);
    text += static_cast<char>('0' + fraction / 10 % 10);
    text += static_cast<char>('0' + fraction % 10);
    return text;
}

// Both low and high sides of a colour map to the same level; every other state counts as 0.
int AlarmLevel(AlarmState state)
{
    switch (state) {
    case AlarmState::YellowLow:
    case AlarmState::YellowHigh: return 1;
    case AlarmState::RedLow:
    case AlarmState::RedHigh: return 2;
    default: return 0;
    }
}

}  // namespace

std::string PrometheusLabelValue(std::string_view value)
{
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

std::string MetricsText(const StationHealth& health, std::string_view version)
{
    std::string text;
    // Only a size guess to spare reallocations; longer text still grows as needed.
    text.reserve(8192);
    Family(text, "orva_frames_received_total", "counter", "Beacons received since the start.");
    Sample(text, "orva_frames_received_total", Count(health.framesReceived));
    Family(text, "orva_frames_logged_total", "counter", "Beacons written to the day's log since the start.");
    Sample(text, "orva_frames_logged_total", Count(health.framesLogged));
    Family(text, "orva_frames_not_logged_total", "counter",
           "Beacons that could not be written to the day's log since the start.");
    Sample(text, "orva_frames_not_logged_total", Count(health.framesNotLogged));
    Family(text, "orva_connected", "gauge", "1 while connected to the KISS server, else 0.");
    Sample(text, "orva_connected", health.connected ? "1" : "0");
    Family(text, "orva_reconnects_total", "counter", "Connections to the KISS server made after the first one.");
    Sample(text, "orva_reconnects_total", Count(health.reconnects));
    Family(text, "orva_last_frame_timestamp_seconds", "gauge",
           "Receive time of the latest beacon in Unix seconds; no sample before the first.");
    if (health.lastFrameTime)
        Sample(text, "orva_last_frame_timestamp_seconds", UnixSeconds(*health.lastFrameTime));

    // Every family is described even without a sample (no forwarder, no
    // limit), so that a dashboard finds each name it asks for.
    Family(text, "orva_outbox_items", "gauge",
           "Items in a forwarder's outbox not yet accepted by its server; no sample while it cannot be opened.");
    // An outbox that cannot be opened gets no items sample, yet its rejected count below is
    // written for every outbox.
    for (const OutboxHealth& outbox : health.outboxes)
        if (outbox.usable)
            Sample(text, "orva_outbox_items", "forwarder", outbox.forwarder, std::to_string(outbox.items));
    Family(text, "orva_outbox_rejected_total", "counter",
           "Items a forwarder's server refused, set aside since the start.");
    for (const OutboxHealth& outbox : health.outboxes)
        Sample(text, "orva_outbox_rejected_total", "forwarder", outbox.forwarder, std::to_string(outbox.rejected));

    const auto& fields = FieldTable();
    Family(text, "orva_alarm_state", "gauge",
           "Alarm state last announced for a field with a limit: 0 normal, 1 yellow, 2 red.");
    // Relies on health.limits.fields and health.announced being indexed like FieldTable; fields
    // without any limit are left out.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (health.limits.fields[i].any())
            Sample(text, "orva_alarm_state", "field", fields[i].jsonKey,
                   std::to_string(AlarmLevel(health.announced[i])));
    Family(text, "orva_field_value", "gauge",
           "Latest value of each field as in JSON Lines (states as their code); no sample before the first beacon.");
    // Once a record exists every field gets a sample, NaN where the value is no number.
    if (health.lastRecord)
        for (std::size_t i = 0; i < fields.size(); ++i)
            Sample(text, "orva_field_value", "field", fields[i].jsonKey, Number(health.lastRecord->values[i]));
    Family(text, "orva_build_info", "gauge", "The program's version; always 1.");
    // The version goes in a label, so it is escaped like any label value.
    Sample(text, "orva_build_info", "version", version, "1");
    return text;
}

}  // namespace orva
