#include "decoder/limits.h"

#include <algorithm>

namespace orva {

LimitLevel FieldLimits::Check(double value) const
{
    if ((redLow && value < *redLow) || (redHigh && value > *redHigh))
        return LimitLevel::Red;
    if ((yellowLow && value < *yellowLow) || (yellowHigh && value > *yellowHigh))
        return LimitLevel::Yellow;
    return LimitLevel::Within;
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
