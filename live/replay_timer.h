#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

namespace orva {

// When a replay's next beacon is due, on a steady clock; injectable so that
// tests decide when "later" is.
class ReplayTimer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ReplayTimer() = default;
    virtual TimePoint Now() const = 0;
    // Calls `due` once at `when`, from the event loop; at once when that has
    // passed. Replaces the call asked for before, if it is still to come.
    virtual void WakeAt(TimePoint when, std::function<void()> due) = 0;
    virtual void Cancel() = 0;
};

// The steady clock and a precise Qt timer.
class SteadyReplayTimer final : public ReplayTimer {
public:
    SteadyReplayTimer();

    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void WakeAt(TimePoint when, std::function<void()> due) override;
    void Cancel() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> due_;
};

}  // namespace orva
