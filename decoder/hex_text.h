#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

// Two upper-case hexadecimal digits: 10 gives "0A".
std::string ByteToHex(std::uint8_t byte);

// Appends the two digits of ByteToHex without building a string per byte.
void AppendByteHex(std::string& out, std::uint8_t byte);

// The value of one hexadecimal digit in either case, -1 for any other character.
int HexDigitValue(char c);

// The value of a hexadecimal text with an optional "0x" or "&H" prefix, read
// up to the first character that is not a hex digit; no digits give 0.
// Texts longer than eight digits keep the low 32 bits, read as a signed
// two's-complement number, so "FFFFFFFF" gives -1.
std::int32_t HexTextToNumber(std::string_view text);

}  // namespace orva
