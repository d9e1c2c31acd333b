/*
 * Turns an alarm event into a notification outbox item. It picks a priority from the alarm state,
 * lowercases the state's name into a tag after "orva-kx,", and titles the item with the field, or
 * "link" when the event names none.
 */
#include "live/alarm_notification.h"

#include <cctype>

#include "station/notify_forwarder.h"

namespace orva {

std::string AlarmNotification(const AlarmEvent& event)
{
    int priority = 3;
    switch (event.state) {
    case AlarmState::RedLow:
    case AlarmState::RedHigh: priority = 5; break;
    case AlarmState::YellowLow:
    case AlarmState::YellowHigh:
    case AlarmState::Silent: priority = 4; break;
    case AlarmState::Normal:
    case AlarmState::Heard: priority = 3; break;
    }
    std::string state(AlarmStateName(event.state));
    std::string tag;
    for (const char c : state)
        tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string title = "ORVA-KX " + (event.field.empty() ? std::string("link") : event.field) + " " + state;
    return NotifyItem(priority, "orva-kx," + tag, title, event.text);
}

}  // namespace orva
