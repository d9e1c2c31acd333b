#include "ui/widest_values.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "decoder/beacon_bytes.h"
#include "decoder/field_catalogue.h"
#include "decoder/frame_decoder.h"
#include "decoder/render_field_value.h"

namespace orva::ui {
namespace {

struct ReadingRange {
    std::int64_t lowest;
    std::int64_t highest;
    int bytes;
};

ReadingRange RangeOf(const FieldInfo& field)
{
    switch (field.reading) {
    case Reading::U8: return {0, UINT8_MAX, 1};
    case Reading::S8: return {INT8_MIN, INT8_MAX, 1};
    case Reading::U16: return {0, UINT16_MAX, 2};
    case Reading::S16: return {INT16_MIN, INT16_MAX, 2};
    case Reading::U32: return {0, UINT32_MAX, 4};
    case Reading::S32: return {INT32_MIN, INT32_MAX, 4};
    case Reading::Bit: return {0, 1, 1};
    case Reading::LowBits: return {0, (std::int64_t{1} << field.bit) - 1, 1};
    }
    return {0, 0, 1};
}

// The engineering value of field `k` for a reading, as the decoder makes it
// from a beacon that carries that reading.
double ValueFor(int k, const FieldInfo& field, std::int64_t reading)
{
    std::array<std::uint8_t, kBeaconLength> beacon{};
    const int bytes = RangeOf(field).bytes;
    auto raw = static_cast<std::uint64_t>(reading);
    if (field.reading == Reading::Bit)
        raw <<= field.bit;
    for (int i = bytes - 1; i >= 0; --i, raw >>= 8)
        beacon[static_cast<std::size_t>(field.byte - 1 + i)] = static_cast<std::uint8_t>(raw & 0xff);
    std::array<double, kFieldCount> values{};
    DecodeBeaconValues(BeaconBytes(beacon), values);
    return values[static_cast<std::size_t>(k)];
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QStringList WidestValueTexts(int k, char decimalSeparator)
{
    QStringList texts;
    if (k < 0 || k >= kFieldCount)
        return texts;
    const FieldInfo& field = FieldCatalogue()[static_cast<std::size_t>(k)];
    if (field.rendering == Rendering::States) {
        for (const FieldState& state : field.states)
            texts << Latin1(std::string(state.text));
        return texts;
    }
    // Both ends of the range, and points between them for the curves that
    // need not be widest at an end.
    const ReadingRange range = RangeOf(field);
    constexpr int kSteps = 64;
    std::vector<std::int64_t> readings = {range.lowest, range.highest};
    if (field.formula == Formula::Thermistor || field.formula == Formula::SolarCurrent
        || field.formula == Formula::Current)
        for (int step = 1; step < kSteps; ++step)
            readings.push_back(range.lowest + (range.highest - range.lowest) / kSteps * step);
    for (const std::int64_t reading : readings) {
        double value = ValueFor(k, field, reading);
        // The same whole part with all four decimals: the longest the format writes.
        if (field.rendering == Rendering::FixedPoint && std::isfinite(value))
            value = std::trunc(value) + std::copysign(0.1234, value);
        if (const auto text = RenderFieldValue(k, value, decimalSeparator))
            texts << Latin1(*text);
    }
    texts.removeDuplicates();
    return texts;
}

}  // namespace orva::ui
