#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/limits.h"
#include "decoder/telemetry_record.h"
#include "timebase/timestamp_text.h"

namespace orva {

// What a field is (normal, or beyond which limit on which side), and the
// two states of the link itself: no frame for too long, and heard again.
enum class AlarmState { Normal, YellowLow, YellowHigh, RedLow, RedHigh, Silent, Heard };

// "NORMAL", "YELLOW_LOW", ...: the names programs run for an alarm are given.
std::string_view AlarmStateName(AlarmState state);

// The state a value beyond (or within) its limits puts a field in.
AlarmState CrossingState(const LimitCrossing& crossing);

// One alarm, in the pieces a program or a notifier takes and as one line.
struct AlarmEvent {
    AlarmState state = AlarmState::Normal;
    std::string time;  // ISO 8601 with milliseconds and "Z"
    std::string field;  // the caption; empty for SILENT and HEARD
    std::string value;  // as the grid shows it; empty for SILENT and HEARD
    std::string unit;
    std::string limit;  // the limit crossed; empty for NORMAL, SILENT and HEARD
    // "ALARM 2026-12-12T08:14:05.123Z Bus Voltage 6.9012 V RED_LOW (red low 7)"
    std::string text;
};

// Follows every field with limits through the records received live. A
// field starts NORMAL; a new state becomes an event only once `persist`
// records in a row show it, so one stray value does not wake anyone, and
// the event carries the time and value of the last of them.
class AlarmWatch {
public:
    AlarmWatch(const Limits& limits, int persist);

    // The events this record completes, in field order.
    std::vector<AlarmEvent> Watch(const TelemetryRecord& record, UtcMilliseconds time);
    AlarmState state(int field) const { return fields_[static_cast<std::size_t>(field)].state; }
    const Limits& limits() const { return limits_; }

private:
    struct FieldWatch {
        AlarmState state = AlarmState::Normal;
        AlarmState pending = AlarmState::Normal;  // the state the last records show, when not `state`
        int held = 0;  // records in a row that showed `pending`
    };

    Limits limits_;
    int persist_;
    std::array<FieldWatch, kFieldCount> fields_{};
};

// Notices a receiver that hears nothing: SILENT once when no frame came
// for `silence` since the start or the last frame, HEARD at the next frame.
// It is told the times; whoever owns a timer asks it when to look again.
class SilenceWatch {
public:
    explicit SilenceWatch(std::chrono::milliseconds silence) : silence_(silence) {}

    void Start(UtcMilliseconds time) { lastHeard_ = time; }
    // A frame came: HEARD when the link had been declared silent.
    std::optional<AlarmEvent> Heard(UtcMilliseconds time);
    // SILENT when the silence has lasted long enough and was not yet said.
    std::optional<AlarmEvent> Check(UtcMilliseconds now);

    UtcMilliseconds dueAt() const { return lastHeard_ + silence_; }
    bool silent() const { return silent_; }

private:
    std::chrono::milliseconds silence_;
    UtcMilliseconds lastHeard_{};
    bool silent_ = false;
};

}  // namespace orva
