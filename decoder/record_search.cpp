/*
 * Resolves the text typed into a go-to box to a record number in a RecordStore. FindRecord tries
 * three readings in turn: a record number, a full UTC time, and a time of day on the day of the
 * shown record. Both time readings rely on NearestRecord, which scans every record and parses each
 * receive time to find the smallest distance. ParseTypedTime also reports how long a span the text
 * names, judged from its length.
 */
#include "decoder/record_search.h"

#include <charconv>
#include <limits>
#include <string>

#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using namespace std::chrono;

// "9:52" as "09:52".
std::string WithTwoDigitHour(std::string_view text)
{
    std::string padded(text);
    // A one-digit hour gets a leading zero so the time-of-day parser sees "09:52". Text such as
    // "10:30" has '0' at place 1 and stays as it is.
    if (padded.size() > 1 && padded[1] == ':')
        padded.insert(0, 1, '0');
    return padded;
}

std::optional<std::int32_t> NearestRecord(const RecordStore& store, UtcMilliseconds wanted)
{
    std::optional<std::int32_t> nearest;
    auto best = milliseconds::max();
    // This is a linear scan that parses every record's time on each call.
    for (std::int32_t n = 1; n <= store.recordCount(); ++n) {
        const auto time = ParseReceiveTime(store.slot(n).rxTimestamp);
        // Records whose time cannot be read are skipped. If none can be read, the result is
        // nothing.
        if (!time)
            continue;
        const milliseconds distance = time > wanted ? *time - wanted : wanted - *time;
        // The strict comparison keeps the first of records at equal distance.
        if (distance < best) {
            best = distance;
            nearest = n;
        }
    }
    return nearest;
}

}  // namespace

std::optional<std::int32_t> FindRecord(const RecordStore& store, std::string_view text, std::int32_t shown)
{
    const std::int32_t count = store.recordCount();
    if (count == 0)
        return std::nullopt;
    // A number that names no record gives nothing rather than being tried as a time.
    if (const auto n = RecordNumberIn(text))
        return *n >= 1 && *n <= count ? std::optional<std::int32_t>(static_cast<std::int32_t>(*n)) : std::nullopt;
    if (const auto time = ParseTypedTime(text))
        return NearestRecord(store, time->time);
    const auto timeOfDay = ParseTimeOfDay(WithTwoDigitHour(text));
    // A time of day needs a valid shown record to supply its day.
    if (!timeOfDay || shown < 1 || shown > count)
        return std::nullopt;
    const auto shownTime = ParseReceiveTime(store.slot(shown).rxTimestamp);
    if (!shownTime)
        return std::nullopt;
    // Flooring to days gives midnight UTC of the shown record's day. With that record received at
    // 14:05, "9:52" becomes 09:52 of the same day.
    return NearestRecord(store, floor<days>(*shownTime) + *timeOfDay);
}

std::optional<TypedTime> ParseTypedTime(std::string_view text)
{
    constexpr std::string_view kZone = " UTC";
    constexpr std::size_t kDateLength = 10;
    // ISO text keeps its ending, so " UTC" is stripped only from the blank-separated form.
    const bool iso = text.size() > kDateLength && text[kDateLength] == 'T';
    if (text.ends_with(kZone) && !iso)
        text.remove_suffix(kZone.size());
    const std::string plain = WithoutIsoMarks(text);
    const auto time = ParseUtcTime(plain);
    if (!time)
        return std::nullopt;
    // What the text writes out is taken in whole: "2026-12-12" is that day.
    const milliseconds span = plain.size() == 10 ? milliseconds(days(1))
        : plain.size() == 16                     ? milliseconds(minutes(1))
        : plain.size() == 19                     ? milliseconds(seconds(1))
                                                 : milliseconds(1);
    return TypedTime{*time, span};
}

std::optional<std::int64_t> RecordNumberIn(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text after one optional '#' must parse. "12a", an empty text and an out-of-range
    // value all fail. A leading '-' still parses, and FindRecord then rejects it.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

}  // namespace orva
