/*
 * Builds the constant table that says, for each telemetry field in record order, how to read it
 * from the beacon payload, how to turn the reading into an engineering value, how to show it and
 * where else it appears, and answers lookups over that table. Each row starts from Whole, Fixed or
 * States, which set key, caption, unit and rendering. Chained setters, each returning the same
 * Row, then complete it. BuildTable runs once, on the first FieldTable call. ChartGroupOf,
 * GlanceFields and MagFields all read through FieldTable, and the last two also cache their own
 * answers on first use.
 */
#include "decoder/field_table.h"

#include <algorithm>
#include <utility>

namespace orva {
namespace {

// Byte 196 carries the ADCS flags in bits 4-7 and the sun-point state in
// bits 0-2.
constexpr std::uint16_t kAdcsFlags = 196;

// One row of the table: JSON key, caption, unit and rendering first, then
// where the value comes from, then where else the field appears.
struct Row : FieldInfo {
    // Row adds no data members to FieldInfo, so copying a Row into the FieldInfo array loses
    // nothing. The constructor fills only the presentation fields and leaves reading, formula and
    // the cross-references at FieldInfo's defaults until the setters change them.
    Row(std::string_view key, std::string_view name, std::string_view unitText, Rendering shown,
        std::vector<FieldState> stateTexts = {})
    {
        jsonKey = key;
        caption = name;
        unit = unitText;
        rendering = shown;
        states = std::move(stateTexts);
    }

    // Every position setter goes through here. `bitOrCount` lands in `bit`: a bit number for Bit,
    // a bit count for LowBits, and 0 for the byte-wide readings. Returning *this lets the setters
    // chain inside one table entry.
    Row& At(Reading kind, std::uint16_t first, std::uint8_t bitOrCount = 0)
    {
        reading = kind;
        byte = first;
        bit = bitOrCount;
        return *this;
    }
    Row& U8(std::uint16_t first) { return At(Reading::U8, first); }
    Row& S8(std::uint16_t first) { return At(Reading::S8, first); }
    Row& U16(std::uint16_t first) { return At(Reading::U16, first); }
    Row& S16(std::uint16_t first) { return At(Reading::S16, first); }
    Row& U32(std::uint16_t first) { return At(Reading::U32, first); }
    Row& S32(std::uint16_t first) { return At(Reading::S32, first); }
    Row& Bit(std::uint16_t at, std::uint8_t number) { return At(Reading::Bit, at, number); }
    Row& LowBits(std::uint16_t at, std::uint8_t count) { return At(Reading::LowBits, at, count); }

    // Sets the formula and its factor together; a later call in the chain replaces both. Example:
    // bus_voltage reads U16 1000 from bytes 151-152, and Times(0.008862) gives 8.862 V.
    Row& Scaled(Formula kind, double factor)
    {
        formula = kind;
        scale = factor;
        return *this;
    }
    Row& Times(double factor) { return Scaled(Formula::Times, factor); }
    Row& Milli(double factor) { return Scaled(Formula::Milli, factor); }
    Row& RefTimes(double factor) { return Scaled(Formula::RefTimes, factor); }
    // The fixed curves ignore `scale`, so 1 only keeps the field at its default.
    Row& Curve(Formula kind) { return Scaled(kind, 1); }

    Row& Chart(ChartGroup group)
    {
        chartGroup = group;
        return *this;
    }
    Row& Glance(int order, std::string_view label)
    {
        glanceOrder = order;
        glanceLabel = label;
        return *this;
    }
    // MagFields counts only 'x', 'y' and 'z'.
    Row& Mag(char axis)
    {
        magAxis = axis;
        return *this;
    }
};

// Whole, Fixed and States choose the rendering. Only States carries state texts, and it passes an
// empty unit.
Row Whole(std::string_view key, std::string_view caption, std::string_view unit = {})
{
    return {key, caption, unit, Rendering::Whole};
}

Row Fixed(std::string_view key, std::string_view caption, std::string_view unit = {})
{
    return {key, caption, unit, Rendering::FixedPoint};
}

Row States(std::string_view key, std::string_view caption, std::vector<FieldState> states)
{
    return {key, caption, {}, Rendering::States, std::move(states)};
}

// Shared by the flag rows, so each reads 0 as NO and 1 as YES.
std::vector<FieldState> NoYes() { return {{0, "NO"}, {1, "YES"}}; }

// The entries are positional: a row's place in this list is its field index, used for
// TelemetryRecord::values and by every lookup below. Inserting a row therefore shifts every later
// index. A shorter list would leave the remaining elements at FieldInfo's defaults, and a longer
// one does not compile.
std::array<FieldInfo, kFieldCount> BuildTable()
{
    // The ADCS rows all read byte kAdcsFlags. With that byte at 0xB5, the Bit rows for bits 7, 6,
    // 5 and 4 give 1, 0, 1 and 1. LowBits(3) masks with 7 and gives 5, which sun_point_state shows
    // as CONV.
    return {{
        States("system_mode", "System Mode", {{0, "PHOENIX"}, {1, "SAFE"}, {2, "NOMINAL"}}).U8(51).Glance(1, ""),
        States("sband_sync_state", "SBAND Sync State", {{0, "DISABLED"}, {1, "ENABLED"}}).U8(52),
        Whole("last_pkt_received", "Last Pkt received", "min").U16(53),
        Whole("sband_sync_to", "SBand Sync TO").U16(55),
        Whole("uhf_alive", "UHF Alive").U8(58),
        Whole("uhf_temperature", "UHF Temperature", "C").S8(59),
        States("communication_state", "Communication State", {{0, "OFF"}, {1, "DEAD"}, {2, "ALIVE"}}).U8(60),
        Whole("orva_observ_id", "ORVA Observ ID").U8(64),
        Whole("orva_apert_a1_temp", "ORVA Apert A1 Temp", "raw").U16(65),
        Whole("orva_12v_monitor", "ORVA +12V Monitor", "raw").U16(77),
        Whole("orva_pwm_temp", "ORVA PWM Temp", "raw").U16(79),
        Fixed("bus_voltage", "Bus Voltage", "V").U16(151).Times(0.008862).Glance(2, "bus"),
        Fixed("3_3v_voltage", "3.3V Voltage", "V").U16(153).Times(0.001611),
        Fixed("3_3v_current", "3.3V Current", "mA").U16(155).Milli(8.1e-5),
        Fixed("1_8v_current", "1.8V Current", "mA").U16(157).Milli(8.1e-5),
        Fixed("1_0v_current", "1.0V Current", "mA").U16(159).Milli(8.1e-5),
        Fixed("cdh_temperature", "CDH Temperature", "C")
            .U16(161)
            .Curve(Formula::Thermistor)
            .Chart(ChartGroup::BoardTemperatures)
            .Glance(5, "CDH"),
        Fixed("solar_array_1_volt", "Solar Array 1 Volt", "V")
            .U16(163)
            .Times(0.009659)
            .Chart(ChartGroup::SolarVoltages),
        Fixed("solar_array_1_curr", "Solar Array 1 Curr", "mA")
            .U16(165)
            .Curve(Formula::SolarCurrent)
            .Chart(ChartGroup::SolarCurrents),
        Fixed("solar_array_2_volt", "Solar Array 2 Volt", "V")
            .U16(167)
            .Times(0.009659)
            .Chart(ChartGroup::SolarVoltages),
        Fixed("solar_array_2_curr", "Solar Array 2 Curr", "mA")
            .U16(169)
            .Curve(Formula::SolarCurrent)
            .Chart(ChartGroup::SolarCurrents),
        Fixed("battery_1_voltage", "Battery 1 Voltage", "V")
            .U16(171)
            .Times(0.008862)
            .Chart(ChartGroup::Batteries)
            .Glance(3, "batt1"),
        Fixed("battery_2_voltage", "Battery 2 Voltage", "V")
            .U16(173)
            .Times(0.008862)
            .Chart(ChartGroup::Batteries)
            .Glance(4, "batt2"),
        Fixed("eps_board_temp", "EPS Board Temp", "C")
            .U16(175)
            .Curve(Formula::Thermistor)
            .Chart(ChartGroup::BoardTemperatures)
            .Glance(6, "EPS"),
        Fixed("eps_board_3_3v_ref", "EPS Board 3.3V Ref", "V").U16(177).RefTimes(0.001611),
        Fixed("eps_bus_current", "EPS Bus Current", "mA").U16(179).Milli(0.001221),
        Fixed("xact_current", "XACT Current", "mA").U16(181).Curve(Formula::Current),
        Fixed("uhf_current", "UHF Current", "mA").U16(183).Curve(Formula::Current),
        Fixed("sband_current", "SBAND Current", "mA").U16(185).Curve(Formula::Current),
        Fixed("payload_current", "Payload Current", "mA").U16(187).Milli(8.07e-4),
        Fixed("hk_3_3v_ref", "HK 3.3V Ref", "V").U16(189).Times(0.001611),
        Fixed("if_board_curr", "IF Board Curr", "mA").U16(191).Milli(2.69e-4).Mag('x'),
        Fixed("if_board_temp", "IF Board Temp", "C")
            .U16(193)
            .Curve(Formula::Thermistor)
            .Chart(ChartGroup::BoardTemperatures)
            .Glance(7, "IF")
            .Mag('y'),
        Whole("eclipse_state", "Eclipse State").U8(195).Mag('z'),
        States("attitude_valid", "Attitude Valid", NoYes()).Bit(kAdcsFlags, 7),
        States("refs_valid", "Refs Valid", NoYes()).Bit(kAdcsFlags, 6),
        States("time_valid", "Time Valid", NoYes()).Bit(kAdcsFlags, 5),
        States("adcs_mode", "ADCS Mode", {{0, "SUN"}, {1, "FINE_REF"}}).Bit(kAdcsFlags, 4),
        States("recmd_sun_point", "Recmd Sun Point", NoYes())
            .Bit(kAdcsFlags, 5),  // the satellite reports this flag on the time-valid bit
        States("sun_point_state", "Sun Point State", {{3, "SEARCH"}, {4, "WAIT"}, {5, "CONV"}}).LowBits(kAdcsFlags, 3),
        Fixed("2_5v_voltage", "2.5V Voltage", "V").U8(197).Times(0.015),
        Fixed("1_8v_voltage", "1.8V Voltage", "V").U8(198).Times(0.015),
        Fixed("1_0v_voltage", "1.0V Voltage", "V").U8(199).Times(0.015),
        Fixed("tracker_det_temp", "Tracker Det Temp", "C").S8(200).Times(0.8),
        Fixed("wheel_1_temp", "Wheel 1 Temp", "C").S16(201).Times(0.005).Chart(ChartGroup::WheelTemperatures),
        Fixed("wheel_2_temp", "Wheel 2 Temp", "C").S16(203).Times(0.005).Chart(ChartGroup::WheelTemperatures),
        Fixed("wheel_3_temp", "Wheel 3 Temp", "C").S16(205).Times(0.005).Chart(ChartGroup::WheelTemperatures),
        Fixed("digital_bus_volt", "Digital Bus Volt", "V").S16(209).Times(0.00125),
        Whole("adcs_cmd_accepts", "ADCS Cmd Accepts").U8(211),
        Whole("adcs_cmd_rejects", "ADCS Cmd Rejects").U8(212),
        Whole("adcs_gps_time", "ADCS GPS Time").U32(213),
        Fixed("adcs_sun_vector_1", "ADCS Sun Vector 1").S16(217).Times(1e-4).Chart(ChartGroup::SunVector),
        Fixed("adcs_sun_vector_2", "ADCS Sun Vector 2").S16(219).Times(1e-4).Chart(ChartGroup::SunVector),
        Fixed("adcs_sun_vector_3", "ADCS Sun Vector 3").S16(221).Times(1e-4).Chart(ChartGroup::SunVector),
        Fixed("adcs_wh_speed_1", "ADCS Wh Speed 1").S16(223).Times(0.4).Chart(ChartGroup::WheelSpeeds),
        Fixed("adcs_wh_speed_2", "ADCS Wh Speed 2").S16(225).Times(0.4).Chart(ChartGroup::WheelSpeeds),
        Fixed("adcs_wh_speed_3", "ADCS Wh Speed 3").S16(227).Times(0.4).Chart(ChartGroup::WheelSpeeds),
        Fixed("adcs_body_fr_1", "ADCS Body FR 1").S32(229).Times(5e-9).Chart(ChartGroup::BodyRates),
        Fixed("adcs_body_fr_2", "ADCS Body FR 2").S32(233).Times(5e-9).Chart(ChartGroup::BodyRates),
        Fixed("adcs_body_fr_3", "ADCS Body FR 3").S32(237).Times(5e-9).Chart(ChartGroup::BodyRates),
        Fixed("adcs_body_quat_1", "ADCS Body Quat 1").S32(241).Times(5e-10),
        Fixed("adcs_body_quat_2", "ADCS Body Quat 2").S32(245).Times(5e-10),
        Fixed("adcs_body_quat_3", "ADCS Body Quat 3").S32(249).Times(5e-10),
        Fixed("adcs_body_quat_4", "ADCS Body Quat 4").S32(253).Times(5e-10),
    }};
}

}  // namespace

// The table is built on the first call only, as a function-local static initialised once even with
// concurrent callers. The reference stays valid for the rest of the program.
const std::array<FieldInfo, kFieldCount>& FieldTable()
{
    static const auto table = BuildTable();
    return table;
}

// Bit and LowBits fall to the default along with U8 and S8, since all four read a single byte.
int ReadingLength(Reading reading)
{
    switch (reading) {
    case Reading::U16:
    case Reading::S16: return 2;
    case Reading::U32:
    case Reading::S32: return 4;
    default: return 1;
    }
}

// Scans the whole table, so the result is in record order and includes k. Example: k = 17 (solar
// array 1 volt, SolarVoltages) gives {17, 19}. An out-of-range k, or a field with
// ChartGroup::None, gives an empty list rather than every ungrouped field.
std::vector<int> ChartGroupOf(int k)
{
    std::vector<int> group;
    const auto& table = FieldTable();
    if (k < 0 || k >= kFieldCount || table[static_cast<std::size_t>(k)].chartGroup == ChartGroup::None)
        return group;
    for (int i = 0; i < kFieldCount; ++i)
        if (table[static_cast<std::size_t>(i)].chartGroup == table[static_cast<std::size_t>(k)].chartGroup)
            group.push_back(i);
    return group;
}

const std::vector<int>& GlanceFields()
{
    // Built on first call from the fields whose glanceOrder is above 0, stable-sorted by that
    // order so that equal orders keep record order. With this table the result is {0, 11, 21, 22,
    // 16, 23, 32}: CDH (index 16) comes after both batteries even though it is earlier in the
    // record.
    static const auto fields = [] {
        std::vector<int> printed;
        for (int i = 0; i < kFieldCount; ++i)
            if (FieldTable()[static_cast<std::size_t>(i)].glanceOrder > 0)
                printed.push_back(i);
        std::stable_sort(printed.begin(), printed.end(), [](int a, int b) {
            return FieldTable()[static_cast<std::size_t>(a)].glanceOrder
                < FieldTable()[static_cast<std::size_t>(b)].glanceOrder;
        });
        return printed;
    }();
    return fields;
}

const std::array<int, 3>& MagFields()
{
    static const auto fields = [] {
        // Each axis holds the index of the field marked with it, or stays -1 when no field is. A
        // later field with the same axis replaces an earlier one. With this table the result is
        // {31, 32, 33}.
        std::array<int, 3> columns{-1, -1, -1};
        for (int i = 0; i < kFieldCount; ++i) {
            const char axis = FieldTable()[static_cast<std::size_t>(i)].magAxis;
            if (axis >= 'x' && axis <= 'z')
                columns[static_cast<std::size_t>(axis - 'x')] = i;
        }
        return columns;
    }();
    return fields;
}

}  // namespace orva
