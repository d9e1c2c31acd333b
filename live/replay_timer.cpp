#include "live/replay_timer.h"

#include <algorithm>

namespace orva {

SteadyReplayTimer::SteadyReplayTimer()
{
    timer_.setSingleShot(true);
    // A coarse timer may fire 5 % late: more than a fast replay's waits.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // What is called may ask for the next wake-up.
        const std::function<void()> due = std::move(due_);
        due();
    });
}

void SteadyReplayTimer::WakeAt(TimePoint when, std::function<void()> due)
{
    due_ = std::move(due);
    // Qt counts whole milliseconds: rounding up never wakes early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Now());
    timer_.start(std::max(left, std::chrono::milliseconds{0}));
}

}  // namespace orva
