#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "live/replay_timer.h"

namespace orva::test {

// A replay's clock that moves only when the test fires the wake-up asked
// for, keeping every wake-up asked for in order.
class ManualReplayTimer final : public ReplayTimer {
public:
    TimePoint Now() const override { return now_; }
    void WakeAt(TimePoint when, std::function<void()> due) override
    {
        asked.push_back(when);
        due_ = std::move(due);
    }
    void Cancel() override { due_ = nullptr; }

    bool pending() const { return static_cast<bool>(due_); }
    // Moves the clock `late` past the wake-up asked for last and runs it.
    void Fire(std::chrono::microseconds late = {})
    {
        now_ = asked.back() + late;
        const std::function<void()> due = std::move(due_);
        due_ = nullptr;
        due();
    }
    void Advance(std::chrono::microseconds by) { now_ += by; }

    std::vector<TimePoint> asked;

private:
    TimePoint now_{std::chrono::hours{1000}};
    std::function<void()> due_;
};

}  // namespace orva::test
