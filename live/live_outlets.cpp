/*
 * Keeps one Outlet per forwarder the settings ask for: a factory for its Forwarder, its name, and
 * its Forwarding once Forwarding::Open succeeds. Open clears everything and adds the sids, influx
 * and notify outlets in that order. An outlet whose outbox fails to open keeps no forwarding; the
 * single-shot reopen_ timer, spaced by reopenBackoff_, retries every such outlet until all are
 * open. ForwardBeacon and ForwardAlarm put items into the outboxes, sizeReport_ reports at
 * intervals, Drain stops retries and waits for every sender, and SayAtEnd reports drops and
 * leftovers.
 */
#include "live/live_outlets.h"

#include <ostream>

#include "live/alarm_notification.h"
#include "station/influx_forwarder.h"
#include "station/notify_forwarder.h"
#include "station/sids.h"

namespace orva {
namespace {

// "1 item", but "0 items" and "3 items".
std::string ItemCount(std::uint64_t items) { return std::to_string(items) + (items == 1 ? " item" : " items"); }

// The senders' lines reach whoever runs the station through Said instead.
std::ostream& Nowhere()
{
    // A stream with a null buffer discards every write; it is static so it outlives every sender
    // that holds it.
    static std::ostream nowhere(nullptr);
    return nowhere;
}

}  // namespace

LiveOutlets::LiveOutlets(OutboxSender::Waits waits, QObject* parent)
    : QObject(parent), waits_(waits), reopenBackoff_(waits.first, waits.longest)
{
    connect(&sizeReport_, &QTimer::timeout, this, &LiveOutlets::ReportSize);
    // Single-shot: each failed OpenOne arms it again with the next, longer wait.
    reopen_.setSingleShot(true);
    connect(&reopen_, &QTimer::timeout, this, &LiveOutlets::Reopen);
}

LiveOutlets::~LiveOutlets() = default;

void LiveOutlets::Say(bool error, const std::string& text) { emit Said(error, QString::fromStdString(text)); }

UtcMilliseconds LiveOutlets::Now() const { return std::chrono::floor<std::chrono::milliseconds>(clock_->Now()); }

void LiveOutlets::Open(const LiveSettings& settings, const Clock& clock)
{
    // Closing first means outlets from earlier settings never survive a new Open.
    Close();
    settings_ = settings;
    clock_ = &clock;
    opened_ = true;
    // A fresh backoff: the first retry waits waits_.first again.
    reopenBackoff_ = Backoff(waits_.first, waits_.longest);
    // A dry run opens no SiDS outbox; ForwardBeacon hands the request to DryRunRequest instead.
    if (settings_.sids && !settings_.sidsDryRun) {
        // Copied into the factory, so later changes to settings_ cannot alter what a retry makes.
        const SidsStation station = *settings_.sids;
        Add(sids_, "sids", [station] { return SidsForwarder(station); });
    }
    if (settings_.influx) {
        const InfluxTarget target = *settings_.influx;
        Add(influx_, "influx", [target] { return InfluxForwarder(target.url, InfluxToken(target)); });
    }
    if (!settings_.alarms.notifyUrl.empty()) {
        const std::string url = settings_.alarms.notifyUrl;
        Add(notify_, "notify", [url] { return NotifyForwarder(url); });
    }
    // Sizes are reported only when there is at least one outlet.
    if (!outlets_.empty())
        sizeReport_.start(waits_.sizeReport);
}

void LiveOutlets::Close()
{
    sizeReport_.stop();
    reopen_.stop();
    outlets_.clear();
    // These point into outlets_, just cleared.
    sids_ = influx_ = notify_ = nullptr;
    opened_ = false;
    // Cleared so that outlets opened later can be retried again.
    draining_ = false;
}

void LiveOutlets::Add(Outlet*& slot, std::string name, std::function<Forwarder()> make)
{
    auto outlet = std::make_unique<Outlet>();
    outlet->make = std::move(make);
    outlet->name = std::move(name);
    // The Outlet is on the heap, so this pointer stays valid as outlets_ grows.
    slot = outlet.get();
    outlets_.push_back(std::move(outlet));
    OpenOne(*slot);
}

void LiveOutlets::OpenOne(Outlet& outlet)
{
    // Each attempt makes a fresh Forwarder from the outlet's factory.
    auto opened = Forwarding::Open(settings_.logDir, outlet.make(), settings_.outboxLimitBytes, waits_, Nowhere(),
                                   *clock_);
    if (!opened.ok()) {
        const std::string problem = Describe(opened.status(), "the outbox cannot be used");
        // The same problem is said once, not on every retry; a different one is said again.
        if (problem != outlet.problem)
            Say(true, problem + "; frames are still logged, forwarding to " + outlet.name + " waits");
        outlet.problem = problem;
        // One timer serves all outlets: it is not restarted while running, and never during a
        // drain.
        if (!reopen_.isActive() && !draining_)
            reopen_.start(reopenBackoff_.Next());
        return;
    }
    // The recovery is said only after a problem was said.
    if (!outlet.problem.empty())
        Say(false, "outbox " + outlet.name + " can be used again; forwarding goes on");
    outlet.problem.clear();
    outlet.forwarding = std::move(opened.value());
    // Sender lines are passed on as non-errors.
    connect(outlet.forwarding->sender.get(), &OutboxSender::Said, this,
            [this](const QString& line) { emit Said(false, line); });
    const Outbox& outbox = *outlet.forwarding->outbox;
    if (outbox.heldItems() > 0)
        Say(false,
            ItemsWaiting(outbox.heldItems()) + " in the outbox " + outbox.name() + " from an earlier run; sent first");
}

void LiveOutlets::Reopen()
{
    // waiting turns true if any outlet still cannot be opened; OpenOne has already armed the timer
    // for it.
    bool waiting = false;
    for (const auto& outlet : outlets_)
        if (!outlet->forwarding) {
            OpenOne(*outlet);
            waiting = waiting || !outlet->forwarding;
        }
    // The backoff is reset only when every outlet is open.
    if (!waiting)
        reopenBackoff_.Reset();
}

void LiveOutlets::ReportSize()
{
    for (const auto& outlet : outlets_) {
        if (!outlet->forwarding) {
            // An unopened outlet repeats its problem in every report.
            Say(true, outlet->problem + "; forwarding to " + outlet->name + " waits");
            continue;
        }
        if (const Outbox& outbox = *outlet->forwarding->outbox; outbox.heldItems() > 0)
            Say(false,
                "outbox " + outbox.name() + ": " + ItemCount(outbox.heldItems()) + ", "
                    + std::to_string(outbox.heldBytes()) + " bytes wait for the server");
        // Catches up on drops held back by the one-minute rule when no new item comes to trigger
        // Enqueue.
        SayDropped(*outlet, false);
    }
}

bool LiveOutlets::ForwardBeacon(const TelemetryRecord& record, std::string_view beacon)
{
    // A frame counts once however many outboxes it missed.
    bool forwarded = true;
    // A dry run only emits the request, so it never makes forwarded false.
    if (settings_.sids) {
        if (const std::optional<std::string> item = SidsItem(record.rxTimestamp, beacon)) {
            if (settings_.sidsDryRun) {
                const HttpRequest request = SidsForwarder(*settings_.sids).request(*item);
                emit DryRunRequest(QString::fromStdString(request.method + " " + request.url + "\n" + request.body));
            } else {
                forwarded = Enqueue(sids_, *item);
            }
        }  // else: our own clock's time always reads
    }
    if (influx_)
        if (const std::optional<std::string> point = InfluxPoint(record, settings_.influxStation, influxTimes_))
            forwarded = Enqueue(influx_, *point) && forwarded;
    return forwarded;
}

bool LiveOutlets::ForwardAlarm(const AlarmEvent& event)
{
    // Without a notify outlet, an alarm counts as forwarded.
    return !notify_ || Enqueue(notify_, AlarmNotification(event));
}

bool LiveOutlets::Enqueue(Outlet* outlet, const std::string& item)
{
    if (!outlet || !outlet->forwarding)
        return false;  // said when it could not be opened, and in each report
    const Result<std::uint64_t> appended = outlet->forwarding->Enqueue(item);
    if (!appended.ok()) {
        // lastOutboxError_ is shared by all outlets: a reason is said once until a write succeeds
        // or the reason changes.
        if (appended.status().reason() != lastOutboxError_)
            Say(true, Describe(appended.status(), "could not be written"));
        lastOutboxError_ = appended.status().reason();
        return false;
    }
    lastOutboxError_.clear();
    // The result counts the oldest items the outbox dropped to stay under its limit.
    outlet->dropped += *appended;
    SayDropped(*outlet, false);
    return true;
}

// The drops for the limit, at most once a minute: at the limit every new
// item drops an old one, and a line per frame would bury everything else.
void LiveOutlets::SayDropped(Outlet& outlet, bool closing)
{
    using namespace std::chrono_literals;
    // Nothing new since the last line.
    if (outlet.dropped == outlet.droppedSaid)
        return;
    const UtcMilliseconds now = Now();
    // The first drops and the ones at closing are said at once. Others wait: drops said at
    // 10:00:00 and more at 10:00:30 are said at 10:01:00 or later, with the total.
    if (!closing && outlet.droppedSaid > 0 && now - outlet.droppedSaidAt < 1min)
        return;
    Say(true,
        "outbox " + outlet.name + " over its limit of " + std::to_string(settings_.outboxLimitBytes >> 20)
            + " MB: dropped the oldest items, " + std::to_string(outlet.dropped) + " so far");
    outlet.droppedSaid = outlet.dropped;
    outlet.droppedSaidAt = now;
}

void LiveOutlets::Drain(std::function<void()> done)
{
    draining_ = true;
    reopen_.stop();
    // busy starts at 1 for the final oneDone below, so done cannot fire while senders are still
    // being added; with no open outlet, done runs at once.
    auto busy = std::make_shared<std::size_t>(1);
    const auto oneDone = [busy, done = std::move(done)] {
        if (--*busy == 0)
            done();
    };
    for (const auto& outlet : outlets_)
        if (outlet->forwarding) {
            ++*busy;
            outlet->forwarding->sender->Drain(oneDone);
        }
    oneDone();
}

std::vector<OutboxHealth> LiveOutlets::Health() const
{
    std::vector<OutboxHealth> health;
    for (const auto& outlet : outlets_) {
        // Every outlet gets an entry; one that cannot be opened stays at the defaults with usable
        // unset.
        OutboxHealth& one = health.emplace_back();
        one.forwarder = outlet->name;
        if (!outlet->forwarding)
            continue;
        const Outbox& outbox = *outlet->forwarding->outbox;
        one.usable = true;
        one.items = outbox.heldItems();
        one.rejected = outbox.setAsideItems();
    }
    return health;
}

void LiveOutlets::SayAtEnd()
{
    for (const auto& outlet : outlets_) {
        // closing forces out drops the one-minute rule held back.
        SayDropped(*outlet, true);
        if (!outlet->forwarding)
            continue;
        if (const Outbox& outbox = *outlet->forwarding->outbox; outbox.heldItems() > 0)
            Say(false, ItemsWaiting(outbox.heldItems()) + " in the outbox " + outbox.name() + " for the next run");
    }
}

}  // namespace orva
