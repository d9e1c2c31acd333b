#include "sources/live_frame.h"

#include "decoder/hex_text.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva {

bool IsBeaconFrame(std::string_view unescaped) { return unescaped.size() == 1 + kBeaconLength; }

void DecodeLiveFrame(std::string_view unescaped, DecoderSession& session, DecodeSink& sink, const Clock& clock)
{
    const std::string_view payload = unescaped.substr(1);
    session.currentTimestamp = TimestampNow(clock);
    session.currentHexDump.clear();
    session.currentHexDump.reserve(2 * payload.size());
    for (const char byte : payload)
        AppendByteHex(session.currentHexDump, static_cast<std::uint8_t>(byte));
    DecodeIntoStore(session.store, sink, BeaconPayload(unescaped), session.currentTimestamp, session.currentHexDump);
}

}  // namespace orva
