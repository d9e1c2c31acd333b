#pragma once

#include <algorithm>
#include <chrono>

namespace orva {

// The waits between attempts that keep failing: the first after `first`,
// each further one twice as long, never longer than `longest`. A success
// starts afresh (Reset), so a link that worked for a while is tried again
// soon after it breaks, and a server that stays away is not hammered.
class Backoff {
public:
    using Duration = std::chrono::milliseconds;

    Backoff(Duration first, Duration longest) : first_(first), longest_(std::max(first, longest)), next_(first) {}

    // The wait before the next attempt; the one after it doubles.
    Duration Next()
    {
        const Duration wait = next_;
        next_ = std::min(next_ * 2, longest_);
        return wait;
    }
    void Reset() { next_ = first_; }

private:
    Duration first_;
    Duration longest_;
    Duration next_;
};

}  // namespace orva
