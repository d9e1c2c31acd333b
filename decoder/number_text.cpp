#include "decoder/number_text.h"

#include <charconv>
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

void AppendGeneralNumberText(std::string& out, double value, char decimalSeparator)
{
    if (value == 0) {
        out += '0';  // no "-0"
        return;
    }
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
        return;
    }
    // The general format with 15 digits strips trailing zeros and switches
    // to an exponent exactly where we want it ("1E-05", "1.23456789012346E+15").
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    for (char* c = buffer; c != result.ptr; ++c) {
        if (*c == '.')
            *c = decimalSeparator;
        else if (*c == 'e')
            *c = 'E';
    }
    out.append(buffer, result.ptr);
}

std::string GeneralNumberText(double value, char decimalSeparator)
{
    std::string text;
    AppendGeneralNumberText(text, value, decimalSeparator);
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
