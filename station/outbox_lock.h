#pragma once

#include <string>

#include "base/status.h"

namespace orva {

// Keeps a second receiver off a log folder whose outbox this one sends
// from: two senders would send every item twice. The lock is an flock on
// `<folder>/outbox/lock`, so the kernel lets it go when the holder dies,
// however it dies; a stale file never blocks.
class OutboxLock {
public:
    OutboxLock() = default;
    ~OutboxLock();
    OutboxLock(const OutboxLock&) = delete;
    OutboxLock& operator=(const OutboxLock&) = delete;

    // Takes the lock; a failure says why, "in use by another receiver"
    // when another process holds it.
    Status Take(const std::string& folder);
    // True when `folder` has an outbox, whose sender a receiver that does
    // not forward must not run beside either.
    static bool Exists(const std::string& folder);

private:
    int fd_ = -1;
};

}  // namespace orva
