#pragma once

#include <string>
#include <string_view>

#include "decoder/beacon_bytes.h"

namespace orva {

// True when an unescaped KISS frame (command byte first) carries a beacon:
// exactly 272 bytes after the command byte, whatever that byte is.
bool IsBeaconFrame(std::string_view unescaped);

// A live beacon's text in the frame log: its 544 hex digits, no spaces.
std::string BeaconHexDump(BeaconBytes beacon);

}  // namespace orva
