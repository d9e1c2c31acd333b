#pragma once

#include <optional>
#include <string>

namespace orva {

// The text field `index` shows for `value`. std::nullopt means "nothing":
// a state code outside the field's list, for which the grid keeps the text
// it already shows. That is distinct from an empty text.
std::optional<std::string> RenderFieldValue(int index, double value, char decimalSeparator);

// The "0.00##" pattern: rounded to four decimals, the first two always
// shown, the third and fourth unless they are trailing zeros.
std::string FixedPointText(double value, char decimalSeparator);

}  // namespace orva
