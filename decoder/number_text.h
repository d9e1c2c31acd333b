#pragma once

#include <string>

namespace orva {

// The decimal separator of the user's regional settings (LC_NUMERIC, LANG);
// "." when they name no locale or one this system does not have.
char LocaleDecimalSeparator();

// A double as plain text in its shortest form with up to 15 significant
// digits: 0.1 + 0.2 gives "0.3". Magnitudes from 1e15 up and below 1e-4 use
// an exponent ("1E+15", "1.5E-05"), as spreadsheets read them.
std::string GeneralNumberText(double value, char decimalSeparator);
void AppendGeneralNumberText(std::string& out, double value, char decimalSeparator);

// A whole number as plain decimal text without grouping: "-12", "4294967295".
std::string WholeNumberText(double value);

}  // namespace orva
