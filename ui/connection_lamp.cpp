/*
 * Maps a connection state number to the text and lamp colour shown for it, by looking it up in a
 * fixed table of ten entries.
 */
#include "ui/connection_lamp.h"

#include <array>

namespace orva {

std::optional<StateDisplay> DisplayOfState(int state)
{
    constexpr Rgb kGrey{192, 192, 192}, kYellow{255, 255, 0}, kGreen{0, 255, 0}, kRed{255, 0, 0};
    static constexpr std::array<StateDisplay, 10> kStates = {{
        {"Closed", kGrey},
        {"Open", kYellow},
        {"Listening", kYellow},
        {"Connection pending", kYellow},
        {"Resolving host", kYellow},
        {"Host resolved", kYellow},
        {"Connecting", kYellow},
        {"Connected", kGreen},
        {"Peer is closing the connection", kYellow},
        {"Error", kRed},
    }};
    // Checked before indexing, so -1 or 10 give nothing rather than a read past the table.
    if (state < 0 || state >= static_cast<int>(kStates.size()))
        return std::nullopt;
    return kStates[static_cast<std::size_t>(state)];
}

}  // namespace orva
