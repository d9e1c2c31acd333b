#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orva {

struct Rgb {
    std::uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

struct StateDisplay {
    std::string_view text;
    Rgb lamp;
};

// Text and lamp colour of a state number; nothing for numbers outside 0-9.
std::optional<StateDisplay> DisplayOfState(int state);

}  // namespace orva
