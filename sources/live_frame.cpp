#include "sources/live_frame.h"

#include "decoder/hex_text.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva {

bool IsBeaconFrame(std::string_view unescaped)
{
    return unescaped.size() == 1 + kBeaconLength;
}

DecodeResult DecodeLiveFrame(std::string_view unescaped, DecoderSession& session, DecodeSink& sink,
                             const Clock& clock)
{
    if (session.store.full())
        return DecodeResult::StoreFull;
    const std::string_view payload = unescaped.substr(1);
    session.currentTimestamp = TimestampNow(clock);
    session.currentHexDump.clear();
    session.currentHexDump.reserve(2 * payload.size());
    for (std::size_t k = 0; k < payload.size(); ++k) {
        const auto byte = static_cast<std::uint8_t>(payload[k]);
        AppendByteHex(session.currentHexDump, byte);
        session.frameBuffer.bytes[k + 1] = byte;
    }
    return DecodeFrame(session, sink);
}

}  // namespace orva
