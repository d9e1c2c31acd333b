#include "ui/window_forwarding.h"

#include <cstdlib>
#include <ostream>
#include <streambuf>

#include "decoder/frame_decoder.h"
#include "export/influx_lines.h"
#include "sources/kiss_framing.h"
#include "station/forwarding.h"
#include "station/influx_forwarder.h"
#include "station/sids.h"
#include "timebase/timestamp_text.h"

namespace orva::ui {
namespace {

// The outboxes' limit, as orva-decode's default --outbox-limit.
constexpr std::uint64_t kOutboxLimitBytes = std::uint64_t{512} << 20;

// The sender's lines reach the window through its Said signal instead.
std::ostream& Nowhere()
{
    static std::ostream nowhere(nullptr);
    return nowhere;
}

}  // namespace

WindowForwarding::WindowForwarding(QObject* parent) : QObject(parent) {}

WindowForwarding::~WindowForwarding() = default;

void WindowForwarding::Close()
{
    forwardings_.clear();
    sidsOutbox_ = influxOutbox_ = nullptr;
    folder_.clear();
    triedAt_ = {};
}

void WindowForwarding::Stop(std::function<void()> done)
{
    auto busy = std::make_shared<std::size_t>(1);
    auto oneDone = [this, busy, done = std::move(done)] {
        if (--*busy > 0)
            return;
        // Not from within a sender's own answer: closing deletes the senders.
        QMetaObject::invokeMethod(
            this,
            [this, done] {
                Close();
                done();
            },
            Qt::QueuedConnection);
    };
    for (const auto& forwarding : forwardings_) {
        ++*busy;
        forwarding->sender->Drain(oneDone);
    }
    oneDone();
}

void WindowForwarding::Configure(const ConfIni& conf)
{
    for (const std::string& problem : {conf.sidsProblem, conf.influxProblem})
        if (!problem.empty())
            emit Message(true, QString::fromStdString(problem));
    // The same settings again keep the senders: a request on its way is
    // answered and marked, not sent a second time by new ones.
    if (conf.sids == sids_ && conf.influxUrl == influxUrl_)
        return;
    Close();
    sids_ = conf.sids;
    influxUrl_ = conf.influxUrl;
    station_ = conf.sids ? conf.sids->callsign : std::string{};
}

bool WindowForwarding::Open(const std::string& folder)
{
    using namespace std::chrono_literals;
    if (folder != folder_) {
        Close();
        folder_ = folder;
    }
    // An outbox that could not be opened is tried again now and then; the
    // day's log and the other outbox go on meanwhile.
    const bool missing = (sids_ && !sidsOutbox_) || (!influxUrl_.empty() && !influxOutbox_);
    const auto now = std::chrono::steady_clock::now();
    if (!missing || now - triedAt_ < 1min)
        return sidsOutbox_ || influxOutbox_;
    triedAt_ = now;
    const auto open = [&](Forwarder forwarder) -> Forwarding* {
        // What an earlier run left goes first.
        auto opened = Forwarding::Open(folder, std::move(forwarder), kOutboxLimitBytes, OutboxSender::Waits{},
                                       Nowhere(), systemClock_);
        if (!opened.ok()) {
            emit Message(true,
                         QString::fromStdString(UserMessage(opened.status(), "the outbox cannot be used")
                                                + "; frames are still logged, forwarding waits"));
            return nullptr;
        }
        connect(opened.value()->sender.get(), &OutboxSender::Said, this,
                [this](const QString& line) { emit Message(false, line); });
        forwardings_.push_back(std::move(opened.value()));
        return forwardings_.back().get();
    };
    if (sids_ && !sidsOutbox_) {
        SidsStation station{sids_->url, sids_->noradId, sids_->callsign, sids_->latitude, sids_->longitude};
        sidsOutbox_ = open(SidsForwarder(station));
    }
    if (!influxUrl_.empty() && !influxOutbox_) {
        const char* token = std::getenv("ORVA_INFLUX_TOKEN");
        influxOutbox_ = open(InfluxForwarder(influxUrl_, token ? token : ""));
    }
    return sidsOutbox_ || influxOutbox_;
}

void WindowForwarding::Forward(const std::string& folder, std::string_view frame, const Clock& now)
{
    if (!enabled() || !Open(folder))
        return;
    const std::string rxTimestamp = TimestampNow(now);
    if (sidsOutbox_)
        if (const std::optional<std::string> item = SidsItem(rxTimestamp, frame.substr(1)))
            Enqueue(*sidsOutbox_, *item);
    if (influxOutbox_) {
        // The record as the receiver makes it: the window's store may have
        // let it go by the time the point is made.
        const TelemetryRecord record = DecodeBeacon(BeaconPayload(frame), rxTimestamp);
        if (const std::optional<std::string> point = InfluxPoint(record, station_, influxTimes_))
            Enqueue(*influxOutbox_, *point);
    }
}

void WindowForwarding::Enqueue(Forwarding& forwarding, const std::string& item)
{
    const Result<std::uint64_t> appended = forwarding.Enqueue(item);
    if (!appended.ok()) {
        const std::string problem = UserMessage(appended.status(), "could not be written");
        if (problem != lastProblem_)
            emit Message(true, QString::fromStdString(problem));
        lastProblem_ = problem;
        return;
    }
    lastProblem_.clear();
}

}  // namespace orva::ui
