#pragma once

#include <string>
#include <string_view>

#include "decoder/decoder_session.h"
#include "timebase/clock.h"

namespace orva {

// The day's KISS log that live reception writes, in the format the KISS
// reader reads back.

// "<folder>/<UTC date>_orva.kss": one KISS log per UTC day.
std::string DayLogPath(const std::string& folder, const Clock& clock);

struct AppendResult {
    std::string error;  // empty when the bytes are in the file
    bool ok() const { return error.empty(); }
};

// Appends a timestamp frame for now and then the beacon's bytes as received
// to the day's log, creating it when needed. A beacon whose command byte
// is that of a timestamp frame (0x09) goes in with 0x00, so that every
// beacon reads back as one. Anything but a regular file is refused.
AppendResult AppendToDayLog(const std::string& path, std::string_view raw, DecoderSession& session,
                            const Clock& clock);

}  // namespace orva
