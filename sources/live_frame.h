#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "decoder/decode_sink.h"
#include "decoder/decoder_session.h"
#include "decoder/frame_decoder.h"
#include "timebase/clock.h"

namespace orva {

// True when an unescaped KISS frame (command byte first) carries a beacon:
// exactly 272 bytes after the command byte, whatever that byte is.
bool IsBeaconFrame(std::string_view unescaped);

// Stamps a beacon frame (IsBeaconFrame) received now, writes its 544-digit
// dump and decodes it into the session's next record: the window's way.
DecodeResult DecodeLiveFrame(std::string_view unescaped, DecoderSession& session, DecodeSink& sink,
                             const Clock& clock);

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
