#include "decoder/passes.h"

#include <cmath>

namespace orva {

double Pass::framesPerMinute() const
{
    const double duration = durationSeconds();
    return frames > 1 && duration > 0 ? static_cast<double>(frames - 1) * 60.0 / duration : 0;
}

void PassFinder::Add(const TelemetryRecord& record)
{
    Seen seen{ReceiveSeconds(record.rxTimestamp), {}, limits_ ? limits_->Worst(record) : LimitLevel::Within};
    for (std::size_t i = 0; i < kPassFields.size(); ++i)
        seen.values[i] = record.values[static_cast<std::size_t>(kPassFields[i])];
    seen_.push_back(seen);
}

std::vector<Pass> PassFinder::Passes() const
{
    std::vector<double> seconds;
    seconds.reserve(seen_.size());
    for (const Seen& seen : seen_)
        seconds.push_back(seen.seconds);
    const GapRule rule = MeasureGapRule(seconds);

    std::vector<Pass> passes;
    double lastTime = std::nan("");
    for (std::size_t i = 0; i < seen_.size(); ++i) {
        const Seen& seen = seen_[i];
        const bool timed = !std::isnan(seen.seconds);
        if (passes.empty() || (timed && rule.Separates(lastTime, seen.seconds))) {
            passes.emplace_back();
            passes.back().firstRecord = static_cast<std::int64_t>(i) + 1;
            passes.back().start = passes.back().end = std::nan("");
        }
        Pass& pass = passes.back();
        pass.lastRecord = static_cast<std::int64_t>(i) + 1;
        ++pass.frames;
        if (timed) {
            if (std::isnan(pass.start))
                pass.start = seen.seconds;
            pass.end = seen.seconds;
            lastTime = seen.seconds;
        }
        for (std::size_t f = 0; f < kPassFields.size(); ++f)
            if (std::isfinite(seen.values[f]))
                pass.ranges[f].Add(seen.values[f]);
        pass.beyondYellow += seen.worst == LimitLevel::Yellow;
        pass.beyondRed += seen.worst == LimitLevel::Red;
    }
    return passes;
}

}  // namespace orva
