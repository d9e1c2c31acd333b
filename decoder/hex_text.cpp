/*
 * Converts between bytes or integers and hexadecimal text. Output uses the upper-case kDigits
 * lookup, and input accepts either case through HexDigitValue. HexTextToNumber uses HexDigitValue
 * after dropping an optional prefix.
 */
#include "decoder/hex_text.h"

#include <cctype>

namespace orva {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

bool StartsWithIgnoringCase(std::string_view text, char first, char second)
{
    return text.size() >= 2 && std::toupper(static_cast<unsigned char>(text[0])) == first
        && std::toupper(static_cast<unsigned char>(text[1])) == second;
}

}  // namespace

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string ByteToHex(std::uint8_t byte)
{
    std::string text;
    AppendByteHex(text, byte);
    return text;
}

void AppendByteHex(std::string& out, std::uint8_t byte)
{
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
}

std::int32_t HexTextToNumber(std::string_view text)
{
    // "0x" and "&H" both introduce the digits; anything else is all digits.
    if (StartsWithIgnoringCase(text, '0', 'X') || StartsWithIgnoringCase(text, '&', 'H'))
        text.remove_prefix(2);

    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            break;
        // Each digit shifts the earlier ones up four bits, so past eight digits the top digits
        // fall off the 32-bit value: "123456789" gives 0x23456789.
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace orva
