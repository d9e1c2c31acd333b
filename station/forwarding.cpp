/*
 * Opens one server's outbox, binds a sender to it and kicks the sender once. Enqueue appends each
 * item to that outbox and kicks again only when the append worked.
 */
#include "station/forwarding.h"

namespace orva {

Result<std::unique_ptr<Forwarding>> Forwarding::Open(const std::string& folder, Forwarder forwarder,
                                                     std::uint64_t limitBytes, OutboxSender::Waits waits,
                                                     std::ostream& err, const Clock& clock)
{
    auto opened = Outbox::Open(folder, forwarder.name, limitBytes);
    if (!opened.ok())
        return opened.status();
    auto forwarding = std::make_unique<Forwarding>();
    forwarding->outbox = std::move(opened.value());
    // The outbox has to be moved in before the sender is built, because the sender is constructed
    // from it.
    forwarding->sender = std::make_unique<OutboxSender>(*forwarding->outbox, std::move(forwarder), waits, err, clock);
    forwarding->sender->Kick();
    return forwarding;
}

Result<std::uint64_t> Forwarding::Enqueue(const std::string& item)
{
    Result<std::uint64_t> appended = outbox->Append(item);
    if (appended.ok())
        sender->Kick();
    return appended;
}

}  // namespace orva
