#pragma once

#include <string>
#include <string_view>

#include "base/status.h"
#include "timebase/clock.h"

namespace orva {

// The day's KISS log that live reception writes, in the format the KISS
// reader reads back.

// "<folder>/<UTC date>_orva.kss": one KISS log per UTC day.
std::string DayLogPath(const std::string& folder, const Clock& clock);

// Appends a timestamp frame for `clock`'s now and then the beacon's bytes as received
// to the day's log, creating it when needed. A beacon whose command byte
// is that of a timestamp frame (0x09) goes in with 0x00, so that every
// beacon reads back as one. Anything but a regular file is refused; a
// failure is about `path`.
Status AppendToDayLog(const std::string& path, std::string_view raw, const Clock& clock);

}  // namespace orva
