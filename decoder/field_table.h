#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "decoder/telemetry_record.h"

namespace orva {

enum class Rendering {
    States,  // a short list of codes with their state texts
    FixedPoint,  // "0.00##"
    Whole,  // plain decimal
};

struct FieldState {
    double code;
    std::string_view text;
};

// How a field's bytes are read. Multi-byte readings are big-endian.
enum class Reading : std::uint8_t {
    U8,
    S8,
    U16,
    S16,
    U32,
    S32,
    Bit,  // one bit of a byte: `bit` is its number, 0 the least significant
    LowBits,  // the low bits of a byte: `bit` is how many
};

// How the reading becomes the engineering value. Each is computed in the
// order the calibration sheet writes it, so the values keep their last bit.
enum class Formula : std::uint8_t {
    Raw,  // the reading itself
    Times,  // reading * scale
    Milli,  // reading * scale * 1000
    RefTimes,  // 0.02489 + reading * scale
    Thermistor,  // the housekeeping boards' thermistor curve
    Current,  // 1000 * (0.02489 + reading * 0.001992)
    SolarCurrent,  // 1000 * (0.002525 * reading - 0.04241)
};

// Fields drawn together when one of them is charted as a group.
enum class ChartGroup : std::uint8_t {
    None,
    BoardTemperatures,
    SolarVoltages,
    SolarCurrents,
    Batteries,
    WheelTemperatures,
    SunVector,
    WheelSpeeds,
    BodyRates,
};

struct FieldInfo {
    std::string_view jsonKey;
    std::string_view caption;
    std::string_view unit;  // empty for fields without a unit
    Rendering rendering = Rendering::Whole;
    std::vector<FieldState> states;  // only for Rendering::States

    Reading reading = Reading::U8;
    std::uint16_t byte = 0;  // payload byte of the first (most significant) byte, counted from 1
    std::uint8_t bit = 0;  // see Reading
    Formula formula = Formula::Raw;
    double scale = 1;  // for Times, Milli and RefTimes

    ChartGroup chartGroup = ChartGroup::None;
    int glanceOrder = 0;  // place on the receiver's line (from 1); 0: not printed
    std::string_view glanceLabel;  // printed before the value, may be empty
    char magAxis = 0;  // 'x', 'y' or 'z': that column of the magnetometer file
};

// Everything the program knows about each of the 64 fields, in record
// order: the one place to add or correct a field.
const std::array<FieldInfo, kFieldCount>& FieldTable();

// How many payload bytes a reading takes.
int ReadingLength(Reading reading);

// The fields charted together with field `k` (itself included), in record
// order; empty when it belongs to no group.
std::vector<int> ChartGroupOf(int k);

// The fields the receiver prints for each beacon, in the order it prints them.
const std::vector<int>& GlanceFields();

// The fields in the magnetometer file's x, y and z columns.
const std::array<int, 3>& MagFields();

}  // namespace orva
