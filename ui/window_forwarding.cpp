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
    lock_.reset();  // a receiver may take the folder over now
    folder_.clear();
    usable_ = false;
}

void WindowForwarding::Configure(const ConfIni& conf)
{
    if (!conf.sidsProblem.empty())
        emit Message(true, QString::fromStdString(conf.sidsProblem));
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
    if (folder == folder_)
        return usable_;
    Close();
    folder_ = folder;
    lock_ = std::make_unique<OutboxLock>();
    if (Status locked = lock_->Take(folder); !locked.ok()) {
        emit Message(true, QString::fromStdString(UserMessage(locked) + "; nothing is forwarded from the window"));
        return false;
    }
    const auto open = [&](Forwarder forwarder) -> Forwarding* {
        // What an earlier run left goes first.
        auto opened =
            Forwarding::Open(folder, std::move(forwarder), kOutboxLimitBytes, OutboxSender::Waits{}, Nowhere(), systemClock_);
        if (!opened.ok()) {
            emit Message(true, QString::fromStdString(UserMessage(opened.status())));
            return nullptr;
        }
        connect(opened.value()->sender.get(), &OutboxSender::Said, this,
                [this](const QString& line) { emit Message(false, line); });
        forwardings_.push_back(std::move(opened.value()));
        return forwardings_.back().get();
    };
    if (sids_) {
        SidsStation station{sids_->url, sids_->noradId, sids_->callsign, sids_->latitude, sids_->longitude};
        sidsOutbox_ = open(SidsForwarder(station));
    }
    if (!influxUrl_.empty()) {
        const char* token = std::getenv("ORVA_INFLUX_TOKEN");
        influxOutbox_ = open(InfluxForwarder(influxUrl_, token ? token : ""));
    }
    usable_ = true;
    return true;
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
