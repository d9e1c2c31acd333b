#pragma once

#include <chrono>
#include <string>

namespace orva::samples {

struct SampleShape {
    int frames = 180;
    // Receive time of the first frame.
    std::chrono::sys_seconds start = std::chrono::sys_days{std::chrono::year{2026} / 12 / 12} + std::chrono::hours{8}
        + std::chrono::minutes{14} + std::chrono::seconds{5};
    int framesPerPass = 60;
    std::chrono::seconds frameGap{10};
    std::chrono::minutes passGap{95};
};

// A plausible beacon: voltages, currents, temperatures, wheel speeds and
// an attitude quaternion that drift smoothly with time.
std::string SampleBeacon(int index, std::chrono::sys_seconds time);

// Receive time of frame `index` of a shape.
std::chrono::sys_seconds SampleTime(const SampleShape& shape, int index);

// A day's KISS log as the live client writes it: a timestamp frame in
// text form before every data frame.
std::string SampleKissLog(const SampleShape& shape);

// A SatNOGS export of the same frames: "time|HEX" lines, newest first.
// `notesPerFrame` short lines without a frame follow each frame line, as
// in exports that people have annotated or joined with other text.
std::string SampleSatnogsExport(const SampleShape& shape, int notesPerFrame = 0);

}  // namespace orva::samples
