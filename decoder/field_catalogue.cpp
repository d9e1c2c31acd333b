#include "decoder/field_catalogue.h"

namespace orva {
namespace {

FieldInfo Whole(std::string_view caption, std::string_view unit = {})
{
    return {caption, unit, Rendering::Whole, {}};
}

FieldInfo Fixed(std::string_view caption, std::string_view unit = {})
{
    return {caption, unit, Rendering::FixedPoint, {}};
}

FieldInfo States(std::string_view caption, std::vector<FieldState> states)
{
    return {caption, {}, Rendering::States, std::move(states)};
}

std::vector<FieldState> NoYes() { return {{0, "NO"}, {1, "YES"}}; }

std::array<FieldInfo, kFieldCount> BuildCatalogue()
{
    return {{
        States("System Mode", {{0, "PHOENIX"}, {1, "SAFE"}, {2, "NOMINAL"}}),
        States("SBAND Sync State", {{0, "DISABLED"}, {1, "ENABLED"}}),
        Whole("Last Pkt received", "min"),
        Whole("SBand Sync TO"),
        Whole("UHF Alive"),
        Whole("UHF Temperature", "C"),
        States("Communication State", {{0, "OFF"}, {1, "DEAD"}, {2, "ALIVE"}}),
        Whole("ORVA Observ ID"),
        Whole("ORVA Apert A1 Temp", "raw"),
        Whole("ORVA +12V Monitor", "raw"),
        Whole("ORVA PWM Temp", "raw"),
        Fixed("Bus Voltage", "V"),
        Fixed("3.3V Voltage", "V"),
        Fixed("3.3V Current", "mA"),
        Fixed("1.8V Current", "mA"),
        Fixed("1.0V Current", "mA"),
        Fixed("CDH Temperature", "C"),
        Fixed("Solar Array 1 Volt", "V"),
        Fixed("Solar Array 1 Curr", "mA"),
        Fixed("Solar Array 2 Volt", "V"),
        Fixed("Solar Array 2 Curr", "mA"),
        Fixed("Battery 1 Voltage", "V"),
        Fixed("Battery 2 Voltage", "V"),
        Fixed("EPS Board Temp", "C"),
        Fixed("EPS Board 3.3V Ref", "V"),
        Fixed("EPS Bus Current", "mA"),
        Fixed("XACT Current", "mA"),
        Fixed("UHF Current", "mA"),
        Fixed("SBAND Current", "mA"),
        Fixed("Payload Current", "mA"),
        Fixed("HK 3.3V Ref", "V"),
        Fixed("IF Board Curr", "mA"),
        Fixed("IF Board Temp", "C"),
        Whole("Eclipse State"),
        States("Attitude Valid", NoYes()),
        States("Refs Valid", NoYes()),
        States("Time Valid", NoYes()),
        States("ADCS Mode", {{0, "SUN"}, {1, "FINE_REF"}}),
        States("Recmd Sun Point", NoYes()),
        States("Sun Point State", {{3, "SEARCH"}, {4, "WAIT"}, {5, "CONV"}}),
        Fixed("2.5V Voltage", "V"),
        Fixed("1.8V Voltage", "V"),
        Fixed("1.0V Voltage", "V"),
        Fixed("Tracker Det Temp", "C"),
        Fixed("Wheel 1 Temp", "C"),
        Fixed("Wheel 2 Temp", "C"),
        Fixed("Wheel 3 Temp", "C"),
        Fixed("Digital Bus Volt", "V"),
        Whole("ADCS Cmd Accepts"),
        Whole("ADCS Cmd Rejects"),
        Whole("ADCS GPS Time"),
        Fixed("ADCS Sun Vector 1"),
        Fixed("ADCS Sun Vector 2"),
        Fixed("ADCS Sun Vector 3"),
        Fixed("ADCS Wh Speed 1"),
        Fixed("ADCS Wh Speed 2"),
        Fixed("ADCS Wh Speed 3"),
        Fixed("ADCS Body FR 1"),
        Fixed("ADCS Body FR 2"),
        Fixed("ADCS Body FR 3"),
        Fixed("ADCS Body Quat 1"),
        Fixed("ADCS Body Quat 2"),
        Fixed("ADCS Body Quat 3"),
        Fixed("ADCS Body Quat 4"),
    }};
}

}  // namespace

const std::array<FieldInfo, kFieldCount>& FieldCatalogue()
{
    static const auto catalogue = BuildCatalogue();
    return catalogue;
}

}  // namespace orva
