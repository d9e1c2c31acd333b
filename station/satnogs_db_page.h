#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "station/forwarder.h"
#include "timebase/timestamp_text.h"

namespace orva {

// One frame as a station uploaded it to the SatNOGS DB.
struct SatnogsDbUpload {
    UtcMilliseconds time;
    std::string frameHex;  // upper case, an even number of digits
    std::string observer;  // "CALL-LOCATOR"
};

// What one answer of the DB's telemetry list holds.
struct SatnogsDbPage {
    std::vector<SatnogsDbUpload> uploads;
    // Objects without a usable time, frame or observer: left out, counted.
    std::int64_t skipped = 0;
    // Where the next page is, as the answer gives it (maybe relative).
    std::optional<std::string> next;
};

// The first request of a range: `url` asked for the uploads of satellite
// `noradId` received from `since` (inclusive) to `until` (exclusive).
std::string SatnogsDbQueryUrl(std::string url, std::string_view noradId, std::optional<UtcMilliseconds> since,
                              std::optional<UtcMilliseconds> until);

// "2026-12-12T08:00:00Z": the DB's filters take whole seconds, so a time
// with milliseconds is rounded up (`up`) or down to take in its second.
std::string SatnogsDbTime(UtcMilliseconds time, bool up);

// A GET of `url` that carries the token, when there is one.
HttpRequest SatnogsDbRequest(std::string url, const std::string& token);

// The target of the `rel="next"` link in a Link header, if there is one.
std::optional<std::string> NextLink(std::string_view linkHeader);

// Reads an answer's body: a JSON array of uploads, or an object with
// "results" and "next". A body that is not JSON, or JSON of another shape,
// is a failure; an object in it that is not an upload is only counted.
Result<SatnogsDbPage> ReadSatnogsDbPage(std::string_view body);

// What an HTTP status means for a page request.
enum class SatnogsDbVerdict {
    Use,  // 2xx
    Refused,  // 401, 403: the token is wrong or missing; asking again is no use
    Pause,  // 429: ask again after the server's Retry-After
    Retry,  // 5xx or no answer: ask again after a growing wait
    Fail,  // anything else: the URL is wrong
};
SatnogsDbVerdict JudgeSatnogsDbStatus(int status);

}  // namespace orva
