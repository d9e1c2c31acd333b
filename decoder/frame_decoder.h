#pragma once

#include <array>
#include <string>
#include <string_view>

#include "decoder/beacon_bytes.h"
#include "decoder/telemetry_record.h"

namespace orva {

// The record of one beacon received at `receiveTime`. Reads nothing but its
// arguments and changes nothing.
TelemetryRecord DecodeBeacon(BeaconBytes beacon, std::string receiveTime);

// The 64 engineering values of a beacon, in field order, as the field table
// describes them.
void DecodeBeaconValues(BeaconBytes beacon, std::array<double, kFieldCount>& values);

// Payload bytes 1-4 (halved, halves to even), " -> ", bytes 8-11.
std::string BeaconLinkHeader(BeaconBytes beacon);

// "<receiveTime> | <hexDump>": a beacon's line in the frame log.
std::string FrameLogLine(std::string_view receiveTime, std::string_view hexDump);

// The same, into a record that may hold an earlier one: filling a record
// in place reuses its texts, which a load of 50,000 records notices.
void DecodeBeacon(BeaconBytes beacon, std::string_view receiveTime, TelemetryRecord& record);

}  // namespace orva
