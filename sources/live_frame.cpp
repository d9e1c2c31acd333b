/*
 * Recognizes a beacon frame by its length alone and writes a beacon as unspaced hex for the frame
 * log.
 */
#include "sources/live_frame.h"

#include "decoder/hex_text.h"

namespace orva {

bool IsBeaconFrame(std::string_view unescaped) { return unescaped.size() == 1 + kBeaconLength; }

std::string BeaconHexDump(BeaconBytes beacon)
{
    std::string dump;
    dump.reserve(2 * beacon.size());
    for (const std::uint8_t byte : beacon)
        AppendByteHex(dump, byte);
    return dump;
}

}  // namespace orva
