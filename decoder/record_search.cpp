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
    if (padded.size() > 1 && padded[1] == ':')
        padded.insert(0, 1, '0');
    return padded;
}

std::optional<std::int32_t> NearestRecord(const RecordStore& store, UtcMilliseconds wanted)
{
    std::optional<std::int32_t> nearest;
    auto best = milliseconds::max();
    for (std::int32_t n = 1; n <= store.recordCount(); ++n) {
        const auto time = ParseReceiveTime(store.slot(n).rxTimestamp);
        if (!time)
            continue;
        const milliseconds distance = time > wanted ? *time - wanted : wanted - *time;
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
    if (const auto n = RecordNumberIn(text))
        return *n >= 1 && *n <= count ? std::optional<std::int32_t>(static_cast<std::int32_t>(*n)) : std::nullopt;
    if (const auto time = ParseUtcTime(WithoutIsoMarks(text)))
        return NearestRecord(store, *time);
    const auto timeOfDay = ParseTimeOfDay(WithTwoDigitHour(text));
    if (!timeOfDay || shown < 1 || shown > count)
        return std::nullopt;
    const auto shownTime = ParseReceiveTime(store.slot(shown).rxTimestamp);
    if (!shownTime)
        return std::nullopt;
    return NearestRecord(store, floor<days>(*shownTime) + *timeOfDay);
}

std::optional<std::int64_t> RecordNumberIn(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return n;
}

}  // namespace orva
