// Any text as hexadecimal, checked against a plain reading of the digits.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decoder/hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int32_t value = orva::HexTextToNumber(text);

    // An optional 0x or &h prefix, in either case, is dropped before the digits are read.
    if (text.size() >= 2
        && ((text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
            || (text[0] == '&' && (text[1] == 'h' || text[1] == 'H'))))
        text.remove_prefix(2);
    // The reference reads hex digits up to the first other character. Shifting keeps only the low
    // 32 bits, so long runs wrap. The result is compared, as unsigned, with the function's int32
    // bit pattern.
    std::uint32_t expected = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            break;
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c))
            ? static_cast<unsigned>(c - '0')
            : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        expected = expected << 4 | digit;
    }
    if (static_cast<std::uint32_t>(value) != expected)
        __builtin_trap();
    return 0;
}
