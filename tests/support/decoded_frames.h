#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame_decoder.h"
#include "sources/frame_observer.h"
#include "sources/kiss_file_reader.h"
#include "sources/satnogs_csv_reader.h"

namespace orva::test {

// Every beacon a reader hands out, decoded, and every line of the frame log.
class DecodedFrames final : public FrameObserver {
public:
    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        records.push_back(DecodeBeacon(beacon, std::string(receiveTime)));
        records.back().heardBy.assign(heardBy.begin(), heardBy.end());
        beacons.emplace_back();
        std::copy(beacon.begin(), beacon.end(), beacons.back().begin());
    }
    bool WantsFrameLog() const override { return true; }
    void FrameLog(std::string_view line) override { frameLog.emplace_back(line); }

    // Record n, counted from 1 as the window counts them.
    const TelemetryRecord& record(std::size_t n) const { return records.at(n - 1); }

    std::vector<TelemetryRecord> records;
    std::vector<std::array<std::uint8_t, kBeaconLength>> beacons;  // as handed out
    std::vector<std::string> frameLog;
};

inline DecodedFrames DecodeKissLog(std::string_view bytes)
{
    DecodedFrames decoded;
    ReadKissBytes(bytes, decoded);
    return decoded;
}

inline DecodedFrames DecodeSatnogsExport(std::string_view bytes)
{
    DecodedFrames decoded;
    ReadSatnogsBytes(bytes, decoded);
    return decoded;
}

}  // namespace orva::test
