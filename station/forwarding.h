#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "station/forwarder.h"
#include "station/outbox.h"
#include "station/outbox_sender.h"
#include "timebase/clock.h"

namespace orva {

// One server a station forwards to: its outbox under `<folder>/outbox/`,
// named after the forwarder, and the sender that empties it.
struct Forwarding {
    std::unique_ptr<Outbox> outbox;
    std::unique_ptr<OutboxSender> sender;

    // Opens the outbox and starts sending what an earlier run left in it.
    static Result<std::unique_ptr<Forwarding>> Open(const std::string& folder, Forwarder forwarder,
                                                    std::uint64_t limitBytes, OutboxSender::Waits waits,
                                                    std::ostream& err, const Clock& clock);

    // Puts `item` in the outbox and has it sent; how many of the oldest
    // items were dropped to keep the outbox within its limit.
    Result<std::uint64_t> Enqueue(const std::string& item);
};

}  // namespace orva
