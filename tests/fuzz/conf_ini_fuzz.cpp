// Any bytes as conf.ini.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/quoted_input.h"
#include "config/conf_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const orva::ConfIni conf = orva::ParseConfIni(std::string_view(reinterpret_cast<const char*>(data), size));
    // The caption shows the server quoted: escaped (up to four bytes a
    // character), cut to kQuotedCharacters, never a control byte.
    const std::string& caption = conf.serverCaption;
    const bool control = std::any_of(caption.begin(), caption.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7f;
    });
    if (conf.reconnectSeconds < 0 || control || caption.size() > size + 4 * orva::kQuotedCharacters + 6)
        __builtin_trap();
    return 0;
}
