#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/beacon_bytes.h"

namespace orva {

inline constexpr char kFend = static_cast<char>(0xC0);  // frame delimiter
inline constexpr char kFesc = static_cast<char>(0xDB);  // escape introducer
inline constexpr char kTfend = static_cast<char>(0xDC);  // FESC TFEND stands for FEND
inline constexpr char kTfesc = static_cast<char>(0xDD);  // FESC TFESC stands for FESC
inline constexpr char kTimestampCommand = 0x09;

// Restores escaped bytes in two passes, in this order: every FESC TFEND
// becomes FEND, then every FESC TFESC of the result becomes FESC. A FESC
// before any other byte stays as it is. `out` is replaced.
void UnescapeKiss(std::string_view frame, std::string& out);

// The payload of an unescaped beacon frame: the 272 bytes after its
// command byte. The frame must be exactly that long.
inline BeaconBytes BeaconPayload(std::string_view frame)
{
    return BeaconBytes(reinterpret_cast<const std::uint8_t*>(frame.data()) + 1, kBeaconLength);
}

// The escaped form of a frame's bytes, as a KISS sender writes them.
std::string EscapeKiss(std::string_view frame);

// FEND, command byte, escaped payload, FEND.
std::string KissDataFrame(std::string_view payload, char command = 0x00);

// FEND, 0x09, the text unescaped, FEND: the text form of a timestamp frame.
std::string KissTimestampFrame(std::string_view text);

// FEND, 0x09, eight bytes of milliseconds since 1970 (big-endian), FEND.
std::string KissMillisecondFrame(std::uint64_t milliseconds);

}  // namespace orva
