#pragma once

#include <string>
#include <vector>

#include "sources/kiss_framing.h"

namespace orva::test {

// A beacon as a recording holds it: the receive time's text and its bytes.
struct Timed {
    std::string time;  // "yyyy-MM-dd HH:mm:ss.mmm"; empty: none
    std::string payload;  // 272 bytes
};

// A KISS log as the receiver writes it: a timestamp frame before each
// beacon, none before a beacon without a time.
inline std::string KissLogOf(const std::vector<Timed>& beacons)
{
    std::string log;
    for (const Timed& beacon : beacons) {
        if (!beacon.time.empty())
            log += KissTimestampFrame(beacon.time + " UTC");
        log += KissDataFrame(beacon.payload);
    }
    return log;
}

// A SatNOGS export: "time|hex" a line.
inline std::string SatnogsExportOf(const std::vector<Timed>& beacons)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const Timed& beacon : beacons) {
        text += beacon.time + "|";
        for (const char byte : beacon.payload) {
            text += kDigits[static_cast<unsigned char>(byte) >> 4];
            text += kDigits[static_cast<unsigned char>(byte) & 0xF];
        }
        text += '\n';
    }
    return text;
}

}  // namespace orva::test
