#pragma once

#include <cstddef>
#include <string_view>

#include "decoder/frame_decoder.h"
#include "sources/frame_observer.h"

namespace orva::fuzz {

// Decodes every beacon a reader hands out and takes the frame log's lines,
// as a window does, so that a fuzzed reader's output is used, not dropped.
struct DecodingObserver final : FrameObserver {
    void Beacon(std::string_view receiveTime, BeaconBytes beacon, HeardBy heardBy) override
    {
        DecodeBeacon(beacon, receiveTime, record);
        record.heardBy.assign(heardBy.begin(), heardBy.end());
    }
    bool WantsFrameLog() const override { return true; }
    void FrameLog(std::string_view line) override { lines += line.size(); }
    TelemetryRecord record;
    std::size_t lines = 0;
};

}  // namespace orva::fuzz
