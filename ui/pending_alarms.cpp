/*
 * Keeps unacknowledged alarms in arrival order and finds the one to show by a linear scan on every
 * call. Because nothing caches an index, adding, acknowledging and counting always agree on the
 * same choice.
 */
#include "ui/pending_alarms.h"

namespace orva::ui {

AlarmSeverity SeverityOf(AlarmState state)
{
    switch (state) {
    case AlarmState::RedLow:
    case AlarmState::RedHigh: return AlarmSeverity::Red;
    case AlarmState::YellowLow:
    case AlarmState::YellowHigh: return AlarmSeverity::Yellow;
    default: return AlarmSeverity::Other;
    }
}

void PendingAlarms::Add(const AlarmEvent& event) { alarms_.push_back(event); }

std::optional<std::size_t> PendingAlarms::ShownAt() const
{
    std::optional<std::size_t> shown;
    for (std::size_t i = 0; i < alarms_.size(); ++i)
        // Strictly more severe: an equal one came later and waits behind.
        if (!shown || SeverityOf(alarms_[i].state) > SeverityOf(alarms_[*shown].state))
            shown = i;
    return shown;
}

const AlarmEvent* PendingAlarms::shown() const
{
    const std::optional<std::size_t> at = ShownAt();
    return at ? &alarms_[*at] : nullptr;
}

void PendingAlarms::AcknowledgeShown()
{
    // With nothing pending, ShownAt is empty and nothing is erased.
    if (const std::optional<std::size_t> at = ShownAt())
        alarms_.erase(alarms_.begin() + static_cast<std::ptrdiff_t>(*at));
}

PendingAlarms::Waiting PendingAlarms::waitingBesidesShown() const
{
    Waiting waiting;
    const std::optional<std::size_t> at = ShownAt();
    for (std::size_t i = 0; i < alarms_.size(); ++i) {
        // An empty optional never equals i, so with no alarm shown every alarm would be counted;
        // that case only arises when there are no alarms.
        if (i == at)
            continue;
        switch (SeverityOf(alarms_[i].state)) {
        case AlarmSeverity::Red: ++waiting.red; break;
        case AlarmSeverity::Yellow: ++waiting.yellow; break;
        case AlarmSeverity::Other: ++waiting.other; break;
        }
    }
    return waiting;
}

}  // namespace orva::ui
