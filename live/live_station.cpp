#include "live/live_station.h"

#include <algorithm>
#include <limits>

#include "decoder/frame_decoder.h"
#include "export/day_log.h"
#include "sources/kiss_framing.h"
#include "sources/live_frame.h"
#include "timebase/timestamp_text.h"

namespace orva {
namespace {

// On a stop, what the kernel still holds is read up to these bounds, so
// that a server sending without pause cannot keep the program running.
constexpr qint64 kFinalReadBytes = 32 << 20;
constexpr int kFinalReadMilliseconds = 2000;

// What decides which outboxes there are and what goes into them.
bool SameForwarding(const LiveSettings& a, const LiveSettings& b)
{
    return a.sids == b.sids && a.sidsDryRun == b.sidsDryRun && a.influx == b.influx
        && a.influxStation == b.influxStation && a.alarms.notifyUrl == b.alarms.notifyUrl
        && a.outboxLimitBytes == b.outboxLimitBytes;
}

}  // namespace

LiveStation::LiveStation(Role role, LiveSettings settings, const Clock& clock, OutboxSender::Waits waits,
                         QObject* parent)
    : QObject(parent), role_(role), settings_(std::move(settings)), clock_(&clock), outlets_(waits)
{
    client_.SetRemote(QString::fromStdString(settings_.host), settings_.port);
    client_.SetReconnectSeconds(settings_.reconnectSeconds);
    connect(&client_, &TcpKissClient::FrameReceived, this, &LiveStation::OnFrame);
    connect(&client_, &TcpKissClient::Connected, this, [this] {
        ++connections_;
        connected_ = true;
        if (role_ == Role::Receiver)
            Say(false, "connected to " + Server());
    });
    connect(&client_, &TcpKissClient::ConnectionLost, this, &LiveStation::OnConnectionLost);
    connect(&outlets_, &LiveOutlets::Said, this,
            [this](bool error, const QString& text) { emit Said(error, text, {}); });
    connect(&outlets_, &LiveOutlets::DryRunRequest, this, &LiveStation::DryRunRequest);
    if (settings_.alarms.silence) {
        silenceWatch_.emplace(*settings_.alarms.silence);
        silenceTimer_.setSingleShot(true);
        connect(&silenceTimer_, &QTimer::timeout, this, &LiveStation::WatchForSilence);
    }
}

LiveStation::~LiveStation() = default;

std::string LiveStation::Server() const
{
    const bool v6 = settings_.host.find(':') != std::string::npos;
    return (v6 ? "[" + settings_.host + "]" : settings_.host) + ":" + std::to_string(settings_.port);
}

void LiveStation::Say(bool error, const std::string& text, const std::string& path)
{
    emit Said(error, QString::fromStdString(text), QString::fromStdString(path));
}

void LiveStation::WatchLimits(const Limits& limits)
{
    if (limits.any())
        limitWatch_.emplace(limits, settings_.alarms.persist);
    else
        limitWatch_.reset();
}

UtcMilliseconds LiveStation::Now() const { return std::chrono::floor<std::chrono::milliseconds>(clock_->Now()); }

void LiveStation::Raise(const AlarmEvent& event)
{
    emit AlarmRaised(event);
    if (!outlets_.ForwardAlarm(event))
        ++alarmsUnforwarded_;
}

// Raises SILENT when the silence is long enough, else looks again when it
// will be: the timer may fire early (its range is under a month, and the
// clock is not the timer's), never late by more than the event loop.
void LiveStation::WatchForSilence()
{
    if (const auto silent = silenceWatch_->Check(Now())) {
        Raise(*silent);
        return;
    }
    if (silenceWatch_->silent())
        return;
    using namespace std::chrono;
    const milliseconds left = silenceWatch_->dueAt() - Now();
    silenceTimer_.start(std::clamp(left, milliseconds{0}, milliseconds{std::numeric_limits<int>::max()}));
}

Status LiveStation::Open()
{
    if (outlets_.opened())
        return {};
    if (Status locked = lock_.Take(settings_.logDir); !locked.ok())
        return locked;
    outlets_.Open(settings_, *clock_);
    return {};
}

Status LiveStation::Start()
{
    if (Status opened = Open(); !opened.ok())
        return opened;
    Say(false, "connecting to " + Server() + "; logs go to " + settings_.logDir);
    if (silenceWatch_) {
        silenceWatch_->Start(Now());
        WatchForSilence();
    }
    return client_.Connect();
}

void LiveStation::Stop()
{
    if (stopping_)
        return;
    stopping_ = true;
    silenceTimer_.stop();
    client_.CloseAfterReading(kFinalReadBytes, kFinalReadMilliseconds);
    Say(false, "stopped after " + std::to_string(frames_) + " frames");
    EndReception(0);
}

Status LiveStation::Connect()
{
    ++receptions_;
    if (silenceWatch_) {
        silenceWatch_->Start(Now());
        WatchForSilence();
    }
    return client_.Connect();
}

void LiveStation::Disconnect()
{
    connected_ = false;
    silenceTimer_.stop();
    client_.Close();
    outlets_.Drain([this, reception = receptions_] {
        // Not from within a sender's own answer: closing deletes the senders.
        QMetaObject::invokeMethod(
            this,
            [this, reception] {
                if (reception != receptions_)
                    return;
                outlets_.Close();
                lock_.Release();
            },
            Qt::QueuedConnection);
    });
}

void LiveStation::Reconfigure(const LiveSettings& settings)
{
    const bool sameFolder = settings.logDir == settings_.logDir;
    const bool sameForwarding = SameForwarding(settings, settings_);
    settings_ = settings;
    client_.SetRemote(QString::fromStdString(settings_.host), settings_.port);
    client_.SetReconnectSeconds(settings_.reconnectSeconds);
    if (!sameFolder || !sameForwarding)
        outlets_.Close();  // opened anew with the next beacon
    if (!sameFolder)
        lock_.Release();
}

void LiveStation::EndReception(int status)
{
    if (ending_)
        return;
    ending_ = true;
    stopping_ = true;
    // An answer on its way is waited for (at most the answer timeout), so
    // that an item the server took is not sent again by the next run.
    outlets_.Drain([this, status] { Finish(status); });
}

void LiveStation::Finish(int status)
{
    if (unlogged_ > 0) {
        Say(true, std::to_string(unlogged_) + " of " + std::to_string(frames_) + " frames could not be logged");
        status = 1;
    }
    if (unforwarded_ > 0) {
        Say(true,
            std::to_string(unforwarded_) + " of " + std::to_string(frames_) + " frames could not be put in the outbox");
        status = 1;
    }
    if (alarmsUnforwarded_ > 0) {
        Say(true, std::to_string(alarmsUnforwarded_) + " alarms could not be put in the outbox notify");
        status = 1;
    }
    outlets_.SayAtEnd();
    emit Finished(status);
}

bool LiveStation::HoldLogFolder(const std::string& logPath)
{
    if (role_ == Role::Receiver)
        return true;  // held since Open
    const Status taken = lock_.Take(settings_.logDir);
    if (!taken.ok() && !lock_.refused()) {
        Say(true, logPath + " could not be written: " + taken.reason(), logPath);
        return false;
    }
    if (!taken.ok()) {
        const std::string refusal = Describe(taken);
        if (refusal != folderRefusal_)
            Say(true, refusal + "; live frames are shown here but neither logged nor forwarded");
        folderRefusal_ = refusal;
        return false;
    }
    if (!folderRefusal_.empty())
        Say(false, "Took over " + settings_.logDir + ": live frames are logged and forwarded from now on");
    folderRefusal_.clear();
    if (!outlets_.opened())
        outlets_.Open(settings_, *clock_);
    return true;
}

StationHealth LiveStation::Health() const
{
    StationHealth health;
    health.connected = connected_;
    health.framesReceived = frames_;
    health.framesLogged = logged_;
    health.framesNotLogged = unlogged_;
    health.reconnects = std::max<std::int64_t>(0, connections_ - 1);
    health.lastFrameTime = lastFrameTime_;
    health.lastRecord = lastRecord_;
    health.outboxes = outlets_.Health();
    if (limitWatch_) {
        health.limits = limitWatch_->limits();
        for (int field = 0; field < kFieldCount; ++field)
            health.announced[static_cast<std::size_t>(field)] = limitWatch_->state(field);
    }
    health.silent = silenceWatch_ && silenceWatch_->silent();
    return health;
}

void LiveStation::OnFrame(const QByteArray& raw, const QByteArray& unescaped)
{
    const std::string_view frame(unescaped.constData(), static_cast<std::size_t>(unescaped.size()));
    if (!IsBeaconFrame(frame))
        return;  // not a beacon: neither decoded nor logged
    // One reading of the clock per frame: the record's time, the stamp in
    // the log and the day the log is named after all agree.
    const FixedClock now(clock_->Now());
    LiveBeacon beacon;
    beacon.record = DecodeBeacon(BeaconPayload(frame), TimestampNow(now));
    if (!settings_.station.empty())
        beacon.record.heardBy = {settings_.station};
    beacon.hexDump = BeaconHexDump(BeaconPayload(frame));
    beacon.number = ++frames_;
    beacon.rawBytes = static_cast<int>(raw.size());

    // Every beacon goes into the day's log, also once a window lets old
    // records go; the lock makes its folder when the first beacon needs it.
    const std::string path = DayLogPath(settings_.logDir, now);
    if (HoldLogFolder(path)) {
        const Status appended =
            AppendToDayLog(path, std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())), now);
        if (appended.ok()) {
            ++logged_;
            beacon.logPath = path;
        } else {
            ++unlogged_;
            // The same failure again is not news: a full disk would flood
            // the journal with one line per frame.
            if (appended.reason() != lastLogError_)
                Say(true, Describe(appended, "could not be written"), path);
        }
        lastLogError_ = appended.reason();

        // A frame counts once however many outboxes it missed.
        if (!outlets_.ForwardBeacon(beacon.record, frame.substr(1)))
            ++unforwarded_;
    }
    const UtcMilliseconds time = std::chrono::floor<std::chrono::milliseconds>(now.Now());
    lastFrameTime_ = time;
    lastRecord_ = beacon.record;
    emit BeaconReceived(beacon);

    if (silenceWatch_) {
        if (const auto heard = silenceWatch_->Heard(time))
            Raise(*heard);
        WatchForSilence();
    }
    if (limitWatch_)
        for (const AlarmEvent& event : limitWatch_->Watch(beacon.record, time))
            Raise(event);
}

void LiveStation::OnConnectionLost(const QString& reason, int retrySeconds)
{
    connected_ = false;
    if (role_ != Role::Receiver || stopping_)
        return;
    const std::string lost = Describe(Status::Failure(reason.toStdString(), Server()));
    if (retrySeconds > 0) {
        Say(true, lost + "; retrying in " + std::to_string(retrySeconds) + " s");
        return;
    }
    Say(true, lost);
    // Without retries the run ends here: a server that closed in good
    // order ends it well, anything else is a failure.
    EndReception(client_.State() == ConnectionState::PeerClosing && frames_ > 0 ? 0 : 1);
}

}  // namespace orva
