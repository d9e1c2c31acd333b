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
void DecodeLiveFrame(std::string_view unescaped, DecoderSession& session, DecodeSink& sink, const Clock& clock);

}  // namespace orva
