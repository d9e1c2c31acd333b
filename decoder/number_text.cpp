#include "decoder/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale>
#include <stdexcept>

namespace orva {

char LocaleDecimalSeparator()
{
    try {
        const std::locale user("");
        return std::use_facet<std::numpunct<char>>(user).decimal_point();
    } catch (const std::runtime_error&) {
        return '.';
    }
}

std::string GeneralNumberText(double value, char decimalSeparator)
{
    if (value == 0)
        return "0";  // no "-0"
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");

    // %.15G strips trailing zeros and switches to an exponent exactly where
    // we want it ("1E-05", "1.23456789012346E+15").
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text(buffer);
    for (char& c : text)
        if (c == '.')
            c = decimalSeparator;
    return text;
}

std::string WholeNumberText(double value)
{
    if (value == 0)
        return "0";
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

}  // namespace orva
