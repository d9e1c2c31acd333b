#pragma once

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

}  // namespace orva
