/*
 * Classifies values against each field's optional red and yellow limits and finds a record's worst
 * level.
 */
#include "decoder/limits.h"

#include <algorithm>

namespace orva {

LimitCrossing FieldLimits::Crossing(double value) const
{
    // Red is checked first, and the comparisons are strict: a value equal to a limit, or NaN,
    // stays within.
    if (redLow && value < *redLow)
        return {LimitLevel::Red, false, redLow};
    if (redHigh && value > *redHigh)
        return {LimitLevel::Red, true, redHigh};
    if (yellowLow && value < *yellowLow)
        return {LimitLevel::Yellow, false, yellowLow};
    if (yellowHigh && value > *yellowHigh)
        return {LimitLevel::Yellow, true, yellowHigh};
    return {};
}

LimitLevel Limits::Worst(const TelemetryRecord& record) const
{
    LimitLevel worst = LimitLevel::Within;
    for (int i = 0; i < kFieldCount; ++i)
        worst = std::max(worst, Check(i, record.values[static_cast<std::size_t>(i)]));
    return worst;
}

bool Limits::any() const
{
    return std::any_of(fields.begin(), fields.end(), [](const FieldLimits& f) { return f.any(); });
}

}  // namespace orva
