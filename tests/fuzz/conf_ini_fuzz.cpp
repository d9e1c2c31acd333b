// Any bytes as conf.ini.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/conf_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const orva::ConfIni conf = orva::ParseConfIni(std::string_view(reinterpret_cast<const char*>(data), size));
    if (conf.reconnectSeconds < 0 || conf.serverCaption.size() > size + 3)
        __builtin_trap();
    return 0;
}
