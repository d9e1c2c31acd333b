// Any bytes from a KISS server, cut into reads at places the input picks,
// through the deframer and into the decoder as the live client does.
#include <cstddef>
#include <cstdint>

#include "decoder/frame_decoder.h"
#include "sources/kiss_framing.h"
#include "sources/kiss_stream_deframer.h"
#include "sources/live_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orva::TelemetryRecord record;
    orva::KissStreamDeframer deframer([&](std::string_view raw, std::string_view unescaped) {
        if (raw.empty() || raw.size() > 2 * orva::KissStreamDeframer::kMaxFrameBytes + 2)
            __builtin_trap();  // a frame can never be empty or exceed the bound
        if (orva::IsBeaconFrame(unescaped))
            orva::DecodeBeacon(orva::BeaconPayload(unescaped), "2026-12-13 00:00:00.000", record);
    });
    // The first byte sets the read size, the rest is the stream.
    if (size == 0)
        return 0;
    const std::size_t step = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
    for (std::size_t at = 0; at < stream.size(); at += step)
        deframer.Feed(stream.substr(at, step));
    if (deframer.pendingBytes() > orva::KissStreamDeframer::kMaxFrameBytes)
        __builtin_trap();
    return 0;
}
