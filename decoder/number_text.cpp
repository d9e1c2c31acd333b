#include "decoder/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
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

namespace {

constexpr int kDigits = 15;

// The general format with 15 digits strips trailing zeros and switches to
// an exponent exactly where we want it ("1E-05", "1.23456789012346E+15").
void AppendPrecise(std::string& out, double value, char decimalSeparator)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, kDigits);
    for (char* c = buffer; c != result.ptr; ++c) {
        if (*c == '.')
            *c = decimalSeparator;
        else if (*c == 'e')
            *c = 'E';
    }
    out.append(buffer, result.ptr);
}

// Significant digits (no leading zero, no trailing zeros) and the decimal
// exponent of the first one, laid out as the 15-digit general format does.
void AppendLaidOut(std::string& out, bool negative, const char* digits, int count, int exponent, char decimalSeparator)
{
    char text[48];  // 15 digits, sign, point and up to four zeros, or an exponent
    char* at = text;
    auto copy = [&at](const char* from, int n) {
        std::memcpy(at, from, static_cast<std::size_t>(n));
        at += n;
    };
    if (negative)
        *at++ = '-';
    if (exponent < -4 || exponent >= kDigits) {
        *at++ = digits[0];
        if (count > 1) {
            *at++ = decimalSeparator;
            copy(digits + 1, count - 1);
        }
        *at++ = 'E';
        *at++ = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            *at++ = '0';
        at = std::to_chars(at, text + sizeof text, magnitude).ptr;
    } else if (exponent < 0) {
        *at++ = '0';
        *at++ = decimalSeparator;
        for (int zeros = -exponent - 1; zeros > 0; --zeros)
            *at++ = '0';
        copy(digits, count);
    } else {
        const int whole = exponent + 1;
        copy(digits, std::min(count, whole));
        if (count <= whole) {
            for (int zeros = whole - count; zeros > 0; --zeros)
                *at++ = '0';
        } else {
            *at++ = decimalSeparator;
            copy(digits + whole, count - whole);
        }
    }
    out.append(text, at);
}

// 10^0 to 10^22: the powers of ten that a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a * b as an unevaluated sum product + error, exactly (Dekker).
void ExactProduct(double a, double b, double& product, double& error)
{
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    auto split = [](double x, double& high, double& low) {
        const double c = kSplitter * x;
        high = c - (c - x);
        low = x - high;
    };
    double aHigh, aLow, bHigh, bLow;
    split(a, aHigh, aLow);
    split(b, bHigh, bLow);
    product = a * b;
    error = ((aHigh * bHigh - product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
}

// Rounding to 15 significant digits without the general algorithm, which
// is most of an export's time: the value times a power of ten is known
// exactly (as a sum of two doubles), so rounding it to a whole number is
// exact too, except within a hair of a tie, which is left to the general
// algorithm. False (nothing appended) for the rare values it cannot settle.
bool AppendRoundedQuickly(std::string& out, double value, char decimalSeparator)
{
    const double magnitude = std::fabs(value);
    // Whole numbers (counters, raw readings, flags) need no rounding.
    if (magnitude < 1e15 && magnitude == static_cast<double>(static_cast<std::int64_t>(magnitude))) {
        if (value < 0)
            out += '-';
        char text[20];
        out.append(text, std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(magnitude)).ptr);
        return true;
    }
    constexpr std::int64_t kSmallest = 100000000000000;  // 15 digits
    constexpr std::int64_t kPastLargest = 1000000000000000;
    // A first guess of the decimal exponent from the binary one, off by one
    // at most.
    const int binaryExponent = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7FF) - 1023;
    int exponent = (binaryExponent * 1233) >> 12;  // floor(e * log10(2)), near enough
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int scale = kDigits - 1 - exponent;
        if (scale < 0 || scale > 22)
            return false;
        double product, error;
        ExactProduct(magnitude, kPowersOfTen[scale], product, error);
        constexpr double kTwoTo52 = 4503599627370496.0;
        const double nearest = (product + kTwoTo52) - kTwoTo52;  // product < 2^52: rounds to a whole number
        const double fraction = (product - nearest) + error;  // of the exact product past `nearest`
        if (std::fabs(std::fabs(fraction) - 0.5) < 1e-6)
            return false;
        std::int64_t mantissa = static_cast<std::int64_t>(nearest) + (fraction > 0.5) - (fraction < -0.5);
        if (mantissa < kSmallest) {
            --exponent;
            continue;
        }
        if (mantissa > kPastLargest) {
            ++exponent;
            continue;
        }
        if (mantissa == kPastLargest) {  // 999...9.7 rounds up to the next power
            mantissa = kSmallest;
            ++exponent;
        }
        // Trailing zeros go before the digits are written, in large steps:
        // most readings have far fewer than 15 digits.
        auto digitsLeft = static_cast<std::uint64_t>(mantissa);  // constant divisors: no division instruction
        if (digitsLeft % 100000000 == 0)
            digitsLeft /= 100000000;
        if (digitsLeft % 10000 == 0)
            digitsLeft /= 10000;
        if (digitsLeft % 100 == 0)
            digitsLeft /= 100;
        if (digitsLeft % 10 == 0)
            digitsLeft /= 10;
        char digits[20];
        const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, digitsLeft).ptr - digits);
        AppendLaidOut(out, value < 0, digits, count, exponent, decimalSeparator);
        return true;
    }
    return false;
}

}  // namespace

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
    if (!AppendRoundedQuickly(out, value, decimalSeparator))
        AppendPrecise(out, value, decimalSeparator);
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
