#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orva {

// The numbered states of the TCP client, as the status lamp shows them.
enum class ConnectionState : int {
    Closed = 0,
    Open = 1,
    Listening = 2,
    ConnectionPending = 3,
    ResolvingHost = 4,
    HostResolved = 5,
    Connecting = 6,
    Connected = 7,
    PeerClosing = 8,
    Error = 9,
};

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
