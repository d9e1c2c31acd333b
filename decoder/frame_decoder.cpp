/*
 * Turns the bytes of one beacon into a TelemetryRecord. ReadingOf reads every FieldTable field
 * from the payload, ValueOf applies the field's formula, and the result goes to the same index in
 * the record's values. BeaconLinkHeader builds the address text from the first eleven payload
 * bytes. One DecodeBeacon overload returns a new record, and the other overwrites one the caller
 * already holds.
 */
#include "decoder/frame_decoder.h"

#include <cmath>

#include "decoder/field_table.h"

namespace orva {
namespace {

// The thermistor curve of the housekeeping boards, evaluated in the order
// the calibration sheet writes it.
double Temperature(double x) { return ((98 - 0.05936 * x) + 1.6e-5 * std::pow(x, 2)) - 2.361e-9 * std::pow(x, 3); }

// Worked: Current(1000) = 1000 * (0.02489 + 1.992) = 2016.89 mA, and SolarCurrent(100) = 1000 *
// (0.2525 - 0.04241) = 210.09 mA.
double Current(double x) { return 1000 * (0.02489 + x * 0.001992); }
double SolarCurrent(double x) { return 1000 * (0.002525 * x - 0.04241); }

// The reading of a field; `payload` holds payload byte k at index k - 1.
// The table's consistency test keeps every field inside the beacon.
std::int64_t ReadingOf(const std::uint8_t* payload, const FieldInfo& field)
{
    // field.byte counts from 1, hence the -1. Multi-byte readings take the most significant byte
    // first and are then cast to the signed type of the same width. Bytes FF FE therefore read as
    // -2 for S16 and 65534 for U16.
    const std::uint8_t* at = payload + (field.byte - 1);
    const auto u16 = [at] { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); };
    const auto u32 = [at] {
        return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16
            | static_cast<std::uint32_t>(at[2]) << 8 | at[3];
    };
    switch (field.reading) {
    case Reading::U8: return at[0];
    case Reading::S8: return static_cast<std::int8_t>(at[0]);
    case Reading::U16: return u16();
    case Reading::S16: return static_cast<std::int16_t>(u16());
    case Reading::U32: return u32();
    case Reading::S32: return static_cast<std::int32_t>(u32());
    case Reading::Bit: return at[0] >> field.bit & 1;
    case Reading::LowBits: return at[0] & ((1 << field.bit) - 1);
    }
    return 0;
}

double ValueOf(const std::uint8_t* payload, const FieldInfo& field)
{
    // Widening to double keeps every bit of a U32 or S32 reading, since a double holds integers up
    // to 2^53 exactly.
    const auto x = static_cast<double>(ReadingOf(payload, field));
    switch (field.formula) {
    case Formula::Raw: return x;
    case Formula::Times: return x * field.scale;
    case Formula::Milli: return x * field.scale * 1000;
    case Formula::RefTimes: return 0.02489 + x * field.scale;
    case Formula::Thermistor: return Temperature(x);
    case Formula::Current: return Current(x);
    case Formula::SolarCurrent: return SolarCurrent(x);
    }
    return x;
}

}  // namespace

void DecodeBeaconValues(BeaconBytes beacon, std::array<double, kFieldCount>& values)
{
    const auto& table = FieldTable();
    for (std::size_t i = 0; i < table.size(); ++i)
        values[i] = ValueOf(beacon.data(), table[i]);
}

std::string BeaconLinkHeader(BeaconBytes beacon)
{
    std::string text;
    // Reserved for the twelve characters built below. A byte of 131 halves to 65.5, which
    // nearbyint takes to 66 in the default rounding mode.
    text.reserve(12);
    // The first four address bytes (payload bytes 1-4) are shifted left by
    // one on the air.
    for (std::size_t k = 0; k < 4; ++k)
        text.push_back(static_cast<char>(static_cast<int>(std::nearbyint(beacon[k] / 2.0))));
    text += " -> ";
    // Index 7 is payload byte 8 because BeaconBytes counts from 0. These four bytes are copied
    // without halving.
    for (std::size_t k = 7; k < 11; ++k)
        text.push_back(static_cast<char>(beacon[k]));
    return text;
}

TelemetryRecord DecodeBeacon(BeaconBytes beacon, std::string receiveTime)
{
    TelemetryRecord record;
    record.rxTimestamp = std::move(receiveTime);
    record.linkHeader = BeaconLinkHeader(beacon);
    DecodeBeaconValues(beacon, record.values);
    return record;
}

std::string FrameLogLine(std::string_view receiveTime, std::string_view hexDump)
{
    std::string line;
    line.reserve(receiveTime.size() + 3 + hexDump.size());
    line += receiveTime;
    line += " | ";
    line += hexDump;
    return line;
}

void DecodeBeacon(BeaconBytes beacon, std::string_view receiveTime, TelemetryRecord& record)
{
    // Assigning into the existing strings lets them reuse their capacity. The timestamp, the
    // header and every value are overwritten.
    record.rxTimestamp = receiveTime;
    record.linkHeader = BeaconLinkHeader(beacon);
    DecodeBeaconValues(beacon, record.values);
}

}  // namespace orva
