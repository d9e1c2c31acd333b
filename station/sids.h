#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "station/forwarder.h"

namespace orva {

// Frames shared with a SatNOGS-style database by the Simple Downlink Share
// Convention (SiDS): a form POSTed per frame.
struct SidsStation {
    std::string url;
    long long noradId = 0;
    std::string callsign;
    double latitude = 0;  // degrees, north positive
    double longitude = 0;  // degrees, east positive

    bool operator==(const SidsStation&) const = default;
};

// The outbox item of a beacon: its receive time in ISO 8601 with
// milliseconds and "Z", a space and its 272 bytes in upper-case hex.
// Nothing when the receive time cannot be read.
std::optional<std::string> SidsItem(std::string_view rxTimestamp, std::string_view beacon);

// "8.95564E", "49.73145N": the size of an angle with up to 5 decimals and
// the letter of its side (`positive` for 0 and above, `negative` below).
std::string CoordinateText(double degrees, char positive, char negative);

// A form field's name or value as application/x-www-form-urlencoded wants
// it: letters, digits and "*-._" as they are, a space as "+", every other
// byte as "%XX".
std::string FormEncode(std::string_view text);

// The form for one item (SidsItem): noradID, source, timestamp, frame,
// locator, longitude, latitude.
std::string SidsFormBody(const SidsStation& station, std::string_view item);

// The forwarder "sids" for `station`.
Forwarder SidsForwarder(const SidsStation& station);

}  // namespace orva
