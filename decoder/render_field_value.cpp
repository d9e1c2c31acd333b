/*
 * Turns a field's numeric value into the text it is displayed as, choosing by the catalogue
 * entry's rendering. State fields look up the exact code in the field's list. Fixed-point fields
 * print four decimals and drop up to two trailing zeros. Whole fields go to WholeNumberText.
 * Non-finite values fall back to GeneralNumberText.
 */
#include "decoder/render_field_value.h"

#include <cmath>
#include <cstdio>

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"

namespace orva {

std::string FixedPointText(double value, char decimalSeparator)
{
    if (!std::isfinite(value))
        return GeneralNumberText(value, decimalSeparator);
    // The buffer is 400 bytes because "%.4f" of the largest double prints over 300 digits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string text(buffer);
    // Optional third and fourth decimals go when they are zeros.
    for (int drop = 0; drop < 2 && text.back() == '0'; ++drop)
        text.pop_back();
    // A value that rounds to zero is shown without a sign.
    if (text == "-0.00")
        text.erase(0, 1);
    // A finite "%.4f" result always contains a '.', so find does not return npos here.
    text[text.find('.')] = decimalSeparator;
    return text;
}

std::optional<std::string> RenderFieldValue(int index, double value, char decimalSeparator)
{
    if (index < 0 || index >= kFieldCount)
        return std::nullopt;
    const FieldInfo& field = FieldCatalogue()[static_cast<std::size_t>(index)];
    switch (field.rendering) {
    case Rendering::States:
        // Codes are compared for exact equality, so a value not in the list gives nothing.
        for (const FieldState& state : field.states)
            if (state.code == value)
                return std::string(state.text);
        return std::nullopt;
    case Rendering::FixedPoint: return FixedPointText(value, decimalSeparator);
    case Rendering::Whole: return WholeNumberText(value);
    }
    return std::nullopt;
}

}  // namespace orva
