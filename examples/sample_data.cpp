/*
 * Generates synthetic beacons and wraps them in a KISS log and a SatNOGS-style text export.
 * SampleTime gives each frame index its time: frames framesPerPass to a pass, frameGap apart, with
 * passes passGap apart. SampleBeacon derives its values from the sine of an orbital phase taken
 * from that time, so they follow a sunlit and eclipse cycle, and from the index for counters and
 * flags. Both log writers call SampleTime and SampleBeacon for every frame. The raw output in the
 * tool does the same, so every format carries the same beacons.
 */
#include "examples/sample_data.h"

#include <cmath>

#include "decoder/hex_text.h"
#include "examples/beacon_builder.h"
#include "sources/kiss_framing.h"
#include "timebase/timestamp_text.h"

namespace orva::samples {
namespace {

// lround rounds halves away from zero.
int Round(double v) { return static_cast<int>(std::lround(v)); }
// Negative values are clamped to 0 before the conversion to unsigned.
unsigned RoundU(double v) { return static_cast<unsigned>(std::lround(std::max(0.0, v))); }

}  // namespace

std::chrono::sys_seconds SampleTime(const SampleShape& shape, int index)
{
    // With framesPerPass 10, index 23 is frame 3 of pass 2: start + 2 * passGap + 3 * frameGap.
    const int pass = index / shape.framesPerPass;
    const int inPass = index % shape.framesPerPass;
    return shape.start + pass * std::chrono::duration_cast<std::chrono::seconds>(shape.passGap)
        + inPass * shape.frameGap;
}

std::string SampleBeacon(int index, std::chrono::sys_seconds time)
{
    const double t = static_cast<double>(time.time_since_epoch().count());
    const double orbit = 2 * M_PI * t / 5700.0;  // a 95-minute orbit
    const double sun = std::sin(orbit);
    // Eclipse is the part of the cycle where the sine is below -0.3. There, several values are
    // written as fixed low numbers.
    const bool eclipse = sun < -0.3;

    BeaconBuilder b;
    b.LinkHeader("ORVA", "KX01");
    b.U8(51, 2)
        .U8(52, index % 7 == 0 ? 1 : 0)
        .U16(53, static_cast<unsigned>(index % 90))
        .U16(55, 600)
        .U8(58, 1)
        .S8(59, Round(12 + 6 * sun))
        .U8(60, 2)
        .U8(64, static_cast<unsigned>(index % 12))
        .U16(65, RoundU(2100 + 150 * sun))
        .U16(77, 3012)
        .U16(79, RoundU(1800 + 90 * sun));
    b.U16(151, RoundU(8.1 / 0.008862 + 25 * sun))  // bus voltage
        .U16(153, RoundU(3.31 / 0.001611))  // 3.3 V rail
        .U16(155, RoundU(210 / 0.081 + 60 * std::cos(orbit)))
        .U16(157, RoundU(95 / 0.081))
        .U16(159, RoundU(140 / 0.081))
        .U16(161, RoundU(1500 - 200 * sun))  // CDH thermistor
        .U16(163, eclipse ? 40 : RoundU(2300 + 300 * sun))
        .U16(165, eclipse ? 17 : RoundU(180 + 120 * sun))
        .U16(167, eclipse ? 38 : RoundU(2280 - 250 * sun))
        .U16(169, eclipse ? 17 : RoundU(170 + 110 * std::cos(orbit)))
        .U16(171, RoundU(8.15 / 0.008862 + 20 * sun))
        .U16(173, RoundU(8.12 / 0.008862 + 19 * sun))
        .U16(175, RoundU(1450 - 180 * sun))
        .U16(177, RoundU(3.28 / 0.001611))
        .U16(179, RoundU(410 / 1.221 + 40 * sun))
        .U16(181, RoundU(160 + 20 * sun))
        .U16(183, 60)
        .U16(185, index % 30 < 3 ? 500 : 12)
        .U16(187, RoundU(320 + 15 * sun))
        .U16(189, RoundU(3.3 / 0.001611))
        .U16(191, RoundU(120 / 0.269 + 8 * sun))
        .U16(193, RoundU(1600 - 150 * sun))
        .U8(195, eclipse ? 1 : 0);
    // The state cycles through 3, 4 and 5, changing every 20 frames.
    const unsigned sunPointState = 3 + static_cast<unsigned>(index / 20 % 3);
    // The top three bits are always set, bit 0x10 is set for 30 of every 40 frames, and the low
    // bits carry the state.
    b.U8(196, 0xE0u | (index % 40 < 30 ? 0x10u : 0u) | sunPointState)
        .U8(197, RoundU(2.5 / 0.015))
        .U8(198, RoundU(1.8 / 0.015))
        .U8(199, RoundU(1.0 / 0.015))
        .S8(200, Round((-8 + 4 * sun) / 0.8));
    for (int wheel = 0; wheel < 3; ++wheel) {
        // The three wheels are spread 2.1 rad apart in phase.
        const double phase = orbit + wheel * 2.1;
        b.S16(201 + 2 * wheel, Round((21 + 3 * std::sin(phase)) / 0.005));
        b.S16(223 + 2 * wheel, Round((1500 + 400 * std::cos(phase)) / 0.4));
        b.S16(217 + 2 * wheel, Round(std::sin(phase) * 0.9 / 1e-4));
        b.S32(229 + 4 * wheel,
              static_cast<std::int32_t>(std::lround(0.001 * std::sin(orbit * 3 + wheel * 1.3) / 5e-9)));
    }
    b.S16(209, Round(5.02 / 0.00125))
        .U8(211, static_cast<unsigned>(index % 256))
        .U8(212, index % 50 == 0 ? 1 : 0)
        .U32(213, static_cast<std::uint32_t>(t - 315964800 + 18));  // GPS seconds
    // A slowly turning attitude quaternion of unit length.
    const double half = orbit / 2;
    // The squares of 0.6, 0.48 and 0.64 add to 0.36 + 0.2304 + 0.4096 = 1, so the four parts give
    // cos² + sin² = 1.
    const double q[4] = {std::cos(half), 0.6 * std::sin(half), 0.48 * std::sin(half), 0.64 * std::sin(half)};
    for (int k = 0; k < 4; ++k)
        b.S32(241 + 4 * k, static_cast<std::int32_t>(std::lround(q[k] / 5e-10)));
    return b.payload();
}

std::string SampleKissLog(const SampleShape& shape)
{
    std::string log;
    for (int i = 0; i < shape.frames; ++i) {
        const auto time = SampleTime(shape, i);
        // The milliseconds vary per frame: frame 8 gives 8 * 137 % 1000 = 96, written ".096 UTC".
        const int millis = (i * 137) % 1000;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%03d UTC", millis);
        // Each data frame is preceded by a frame carrying its timestamp text.
        log += KissTimestampFrame(FormatTimestamp(time) + suffix);
        log += KissDataFrame(SampleBeacon(i, time));
    }
    return log;
}

std::string SampleSatnogsExport(const SampleShape& shape, int notesPerFrame)
{
    std::string csv;
    // Frames are written newest first.
    for (int i = shape.frames - 1; i >= 0; --i) {
        const auto time = SampleTime(shape, i);
        csv += FormatTimestamp(time);
        csv += '|';
        // Each payload byte is appended as hex.
        for (char byte : SampleBeacon(i, time))
            AppendByteHex(csv, static_cast<std::uint8_t>(byte));
        csv += "\n";  // SatNOGS writes LF line ends
        // notesPerFrame extra lines follow each frame's line.
        for (int note = 1; note <= notesPerFrame; ++note)
            csv += "note " + std::to_string(note) + "\n";
    }
    return csv;
}

}  // namespace orva::samples
