#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "decoder/alarm_watch.h"

namespace orva::ui {

// How much an alarm calls for the operator: red before yellow before the rest.
enum class AlarmSeverity { Other, Yellow, Red };
AlarmSeverity SeverityOf(AlarmState state);

// The alarms the operator has not acknowledged yet, and which of them the
// banner shows: the most severe, the oldest first within a severity, so a
// newer yellow never hides an older red nobody saw.
class PendingAlarms {
public:
    struct Waiting {
        int red = 0;
        int yellow = 0;
        int other = 0;
        int total() const { return red + yellow + other; }
        bool operator==(const Waiting&) const = default;
    };

    void Add(const AlarmEvent& event);
    // The alarm to show; nothing when none waits.
    const AlarmEvent* shown() const;
    // The alarm shown leaves; the next one, if any, is shown.
    void AcknowledgeShown();
    void AcknowledgeAll() { alarms_.clear(); }
    // The alarms besides the one shown, by severity.
    Waiting waitingBesidesShown() const;
    int size() const { return static_cast<int>(alarms_.size()); }

private:
    std::optional<std::size_t> ShownAt() const;

    std::vector<AlarmEvent> alarms_;  // in the order they came
};

}  // namespace orva::ui
