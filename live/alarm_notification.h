#pragma once

#include <string>

#include "decoder/alarm_watch.h"

namespace orva {

// An alarm as an ntfy-style notification's outbox item: the title names
// the field (or the link) and its state, Priority is 5 for red, 4 for
// yellow and SILENT, 3 for NORMAL and HEARD, and Tags the state's name.
std::string AlarmNotification(const AlarmEvent& event);

}  // namespace orva
