#include "decoder/record_search.h"

#include <charconv>
#include <limits>

#include "timebase/timestamp_text.h"

namespace orva {
namespace {

using namespace std::chrono;

std::optional<std::int32_t> RecordNumber(std::string_view text, std::int32_t count)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || n < 1 || n > count)
        return std::nullopt;
    return n;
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
    if (const auto n = RecordNumber(text, count))
        return n;
    if (const auto time = ParseUtcTime(text))
        return NearestRecord(store, *time);
    const auto timeOfDay = ParseTimeOfDay(text);
    if (!timeOfDay || shown < 1 || shown > count)
        return std::nullopt;
    const auto shownTime = ParseReceiveTime(store.slot(shown).rxTimestamp);
    if (!shownTime)
        return std::nullopt;
    return NearestRecord(store, floor<days>(*shownTime) + *timeOfDay);
}

}  // namespace orva
