// Any bytes as a SatNOGS export.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decoder/frame_decoder.h"

#include "sources/satnogs_csv_reader.h"

namespace {

// Decodes every beacon handed out and keeps the frame log's lines, as a
// window does.
struct Decoding final : orva::FrameObserver {
    void Beacon(std::string_view receiveTime, orva::BeaconBytes beacon) override
    {
        orva::DecodeBeacon(beacon, receiveTime, record);
    }
    bool WantsFrameLog() const override { return true; }
    void FrameLog(std::string_view line) override { lines += line.size(); }
    orva::TelemetryRecord record;
    std::size_t lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Decoding decoding;
    orva::ReadSatnogsBytes(std::string_view(reinterpret_cast<const char*>(data), size), decoding);
    return 0;
}
