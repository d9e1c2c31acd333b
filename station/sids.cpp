/*
 * Builds the SiDS form for each outbox item. SidsItem turns a receive time and beacon bytes into
 * one text item. SidsForwarder's request callback later splits such an item back into timestamp
 * and frame through SidsFormBody and adds the station's fields. CoordinateText and FormEncode
 * shape the values.
 */
#include "station/sids.h"

#include <cmath>
#include <cstdio>

#include "timebase/timestamp_text.h"

namespace orva {

std::optional<std::string> SidsItem(std::string_view rxTimestamp, std::string_view beacon)
{
    // The time exactly as the day's log holds it, only spelt the ISO way.
    const std::optional<UtcMilliseconds> time = ParseReceiveTime(rxTimestamp);
    if (!time)
        return std::nullopt;
    // Each byte becomes two upper-case digits, high half first: 0x3A gives "3A".
    std::string item = FormatIsoUtc(*time) + ' ';
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char byte : beacon) {
        const auto value = static_cast<unsigned char>(byte);
        item += kDigits[value >> 4];
        item += kDigits[value & 0x0f];
    }
    return item;
}

std::string CoordinateText(double degrees, char positive, char negative)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", std::fabs(degrees));
    std::string number = text;
    // "Up to 5 decimals": trailing zeros and a bare point go.
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    // A value that rounds to zero has no side worth naming but a suffix all the same.
    const bool negativeSide = degrees < 0 && number != "0";
    return number + (negativeSide ? negative : positive);
}

std::string FormEncode(std::string_view text)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Example: "DL1 ABC/x" encodes as "DL1+ABC%2Fx".
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '*'
            || c == '-' || c == '.' || c == '_') {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 0x0f];
        }
    }
    return encoded;
}

std::string SidsFormBody(const SidsStation& station, std::string_view item)
{
    // The item splits at its first space; with none, the whole item is the timestamp and the frame
    // is empty.
    const std::size_t space = item.find(' ');
    const std::string_view timestamp = item.substr(0, space);
    const std::string_view frame = space == std::string_view::npos ? std::string_view{} : item.substr(space + 1);
    std::string body;
    auto field = [&body](std::string_view name, std::string_view value) {
        if (!body.empty())
            body += '&';
        body += FormEncode(name);
        body += '=';
        body += FormEncode(value);
    };
    // The fields go in a fixed order, each name and value form-encoded and joined by '&'.
    field("noradID", std::to_string(station.noradId));
    field("source", station.callsign);
    field("timestamp", timestamp);
    field("frame", frame);
    field("locator", "longLat");
    field("longitude", CoordinateText(station.longitude, 'E', 'W'));
    field("latitude", CoordinateText(station.latitude, 'N', 'S'));
    return body;
}

Forwarder SidsForwarder(const SidsStation& station)
{
    Forwarder forwarder;
    forwarder.name = "sids";
    // The station is captured by value, so the forwarder does not depend on the argument outliving
    // it.
    forwarder.request = [station](std::string_view item) {
        HttpRequest request;
        request.url = station.url;
        request.contentType = "application/x-www-form-urlencoded";
        request.body = SidsFormBody(station, item);
        return request;
    };
    return forwarder;
}

}  // namespace orva
