#pragma once

#include <chrono>

namespace orva {

// The wall clock, injectable so that tests can pin the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point Now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point Now() const override { return std::chrono::system_clock::now(); }
};

// A clock that shows whatever time it was last set to.
class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point t = {}) : now_(t) {}
    void Set(std::chrono::system_clock::time_point t) { now_ = t; }
    std::chrono::system_clock::time_point Now() const override { return now_; }

private:
    std::chrono::system_clock::time_point now_;
};

}  // namespace orva
