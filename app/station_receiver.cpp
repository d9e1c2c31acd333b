#include "app/station_receiver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <unistd.h>

#include "app/alarm_program.h"
#include "app/test_wait_scale.h"
#include "config/limits_file.h"
#include "config/program_folders.h"
#include "decoder/field_table.h"
#include "decoder/frame_decoder.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "export/day_log.h"
#include "export/influx_lines.h"
#include "sources/kiss_framing.h"
#include "sources/live_frame.h"
#include "timebase/timestamp_text.h"
#include "station/influx_forwarder.h"
#include "station/notify_forwarder.h"
#include "station/sids.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";
// On a stop, what the kernel still holds is read up to these bounds, so
// that a server sending without pause cannot keep the program running.
constexpr qint64 kFinalReadBytes = 32 << 20;
constexpr int kFinalReadMilliseconds = 2000;
// At the end of a run, alarm programs still running or waiting get this
// long: longer than one program may take, short of systemd's stop timeout.
constexpr std::chrono::seconds kAlarmProgramsGrace{35};

std::string Server(const ReceiverSettings& settings)
{
    const bool v6 = settings.host.find(':') != std::string::npos;
    return (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(settings.port);
}

std::string ItemCount(std::uint64_t items) { return std::to_string(items) + (items == 1 ? " item" : " items"); }

}  // namespace

StationReceiver::StationReceiver(ReceiverSettings settings, std::ostream& out, std::ostream& err, const Clock& clock)
    : settings_(std::move(settings)), out_(out), err_(err), clock_(clock), reopenBackoff_(kFirstRetry, kLongestRetry)
{
    client_.SetRemote(QString::fromStdString(settings_.host), settings_.port);
    client_.SetReconnectSeconds(settings_.reconnectSeconds);
    connect(&client_, &TcpKissClient::FrameReceived, this, &StationReceiver::OnFrame);
    connect(&client_, &TcpKissClient::Connected, this, &StationReceiver::OnConnected);
    connect(&client_, &TcpKissClient::ConnectionLost, this, &StationReceiver::OnConnectionLost);
    if (settings_.alarms.silence) {
        silenceWatch_.emplace(*settings_.alarms.silence);
        silenceTimer_.setSingleShot(true);
        connect(&silenceTimer_, &QTimer::timeout, this, &StationReceiver::WatchForSilence);
    }
}

void StationReceiver::WatchLimits(const Limits& limits) { limitWatch_.emplace(limits, settings_.alarms.persist); }

UtcMilliseconds StationReceiver::Now() const { return std::chrono::floor<std::chrono::milliseconds>(clock_.Now()); }

void StationReceiver::Raise(const AlarmEvent& event)
{
    for (AlarmSink* sink : sinks_)
        sink->Raise(event);
    if (notify_ && !Enqueue(notify_, AlarmNotification(event)))
        ++alarmsUnforwarded_;
}

// Raises SILENT when the silence is long enough, else looks again when it
// will be: the timer may fire early (its range is under a month, and the
// clock is not the timer's), never late by more than the event loop.
void StationReceiver::WatchForSilence()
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

Status StationReceiver::Open(OutboxSender::Waits waits)
{
    if (opened_)
        return {};
    if (Status locked = lock_.Take(settings_.logDir); !locked.ok())
        return locked;
    opened_ = true;
    waits_ = waits;
    reopenBackoff_ = Backoff(waits.first, waits.longest);
    if (settings_.sids && !settings_.sidsDryRun) {
        const SidsStation station = *settings_.sids;
        AddOutlet(sids_, "sids", [station] { return SidsForwarder(station); });
    }
    if (settings_.influx) {
        const InfluxTarget target = *settings_.influx;
        AddOutlet(influx_, "influx", [target] { return InfluxForwarder(target.url, InfluxToken(target)); });
    }
    if (!settings_.alarms.notifyUrl.empty()) {
        const std::string url = settings_.alarms.notifyUrl;
        AddOutlet(notify_, "notify", [url] { return NotifyForwarder(url); });
    }
    if (!outlets_.empty()) {
        connect(&sizeReport_, &QTimer::timeout, this, &StationReceiver::ReportOutboxSize);
        sizeReport_.start(waits.sizeReport);
    }
    reopen_.setSingleShot(true);
    connect(&reopen_, &QTimer::timeout, this, &StationReceiver::ReopenOutlets);
    return {};
}

void StationReceiver::AddOutlet(Outlet*& slot, std::string name, std::function<Forwarder()> make)
{
    auto outlet = std::make_unique<Outlet>();
    outlet->make = std::move(make);
    outlet->name = std::move(name);
    slot = outlet.get();
    outlets_.push_back(std::move(outlet));
    OpenOutlet(*slot);
}

void StationReceiver::OpenOutlet(Outlet& outlet)
{
    auto opened = Forwarding::Open(settings_.logDir, outlet.make(), settings_.outboxLimitBytes, waits_, err_, clock_);
    if (!opened.ok()) {
        const std::string problem = UserMessage(opened.status(), "the outbox cannot be used");
        if (problem != outlet.problem)
            err_ << kProgram << ": " << problem << "; frames are still logged, forwarding to " << outlet.name
                 << " waits\n";
        outlet.problem = problem;
        if (!reopen_.isActive() && !stopping_)
            reopen_.start(reopenBackoff_.Next());
        return;
    }
    if (!outlet.problem.empty())
        err_ << kProgram << ": outbox " << outlet.name << " can be used again; forwarding goes on\n";
    outlet.problem.clear();
    outlet.forwarding = std::move(opened.value());
    const Outbox& outbox = *outlet.forwarding->outbox;
    if (outbox.heldItems() > 0)
        err_ << kProgram << ": " << ItemsWaiting(outbox.heldItems()) << " in the outbox " << outbox.name()
             << " from an earlier run; sent first\n";
}

void StationReceiver::ReopenOutlets()
{
    bool waiting = false;
    for (const auto& outlet : outlets_)
        if (!outlet->forwarding) {
            OpenOutlet(*outlet);
            waiting = waiting || !outlet->forwarding;
        }
    if (!waiting)
        reopenBackoff_.Reset();
}

void StationReceiver::ReportOutboxSize()
{
    for (const auto& outlet : outlets_) {
        if (!outlet->forwarding) {
            err_ << kProgram << ": " << outlet->problem << "; forwarding to " << outlet->name << " waits\n";
            continue;
        }
        if (const Outbox& outbox = *outlet->forwarding->outbox; outbox.heldItems() > 0)
            err_ << kProgram << ": outbox " << outbox.name() << ": " << ItemCount(outbox.heldItems()) << ", "
                 << outbox.heldBytes() << " bytes wait for the server\n";
        SayDropped(*outlet, false);
    }
}

Status StationReceiver::Start()
{
    if (Status opened = Open(); !opened.ok())
        return opened;
    err_ << kProgram << ": connecting to " << Server(settings_) << "; logs go to " << settings_.logDir << '\n';
    if (silenceWatch_) {
        silenceWatch_->Start(Now());
        WatchForSilence();
    }
    client_.Connect();
    return {};
}

void StationReceiver::Stop()
{
    if (stopping_)
        return;
    stopping_ = true;
    silenceTimer_.stop();
    client_.CloseAfterReading(kFinalReadBytes, kFinalReadMilliseconds);
    out_.flush();
    err_ << kProgram << ": stopped after " << frames_ << " frames\n";
    EndReception(0);
}

void StationReceiver::EndReception(int status)
{
    if (ending_)
        return;
    ending_ = true;
    stopping_ = true;
    reopen_.stop();
    // An answer on its way is waited for (at most the answer timeout), so
    // that an item the server took is not sent again by the next run.
    auto busy = std::make_shared<std::size_t>(1);
    const auto oneDone = [this, busy, status] {
        if (--*busy == 0)
            Finish(status);
    };
    for (const auto& outlet : outlets_)
        if (outlet->forwarding) {
            ++*busy;
            outlet->forwarding->sender->Drain(oneDone);
        }
    oneDone();
}

void StationReceiver::Finish(int status)
{
    if (unlogged_ > 0) {
        err_ << kProgram << ": " << unlogged_ << " of " << frames_ << " frames could not be logged\n";
        status = 1;
    }
    if (unforwarded_ > 0) {
        err_ << kProgram << ": " << unforwarded_ << " of " << frames_ << " frames could not be put in the outbox\n";
        status = 1;
    }
    if (alarmsUnforwarded_ > 0) {
        err_ << kProgram << ": " << alarmsUnforwarded_ << " alarms could not be put in the outbox notify\n";
        status = 1;
    }
    for (const auto& outlet : outlets_) {
        SayDropped(*outlet, true);
        if (!outlet->forwarding)
            continue;
        if (const Outbox& outbox = *outlet->forwarding->outbox; outbox.heldItems() > 0)
            err_ << kProgram << ": " << ItemsWaiting(outbox.heldItems()) << " in the outbox " << outbox.name()
                 << " for the next run\n";
    }
    emit Finished(status);
}

std::string StationReceiver::FrameLine(const TelemetryRecord& record, std::int64_t number)
{
    std::string line = record.rxTimestamp + " UTC  #" + std::to_string(number);
    // The values an operator checks first, each after its label.
    for (const int field : GlanceFields()) {
        const FieldInfo& info = FieldTable()[static_cast<std::size_t>(field)];
        const std::string text =
            RenderFieldValue(field, record.values[static_cast<std::size_t>(field)], '.').value_or("?");
        line += "  ";
        if (!info.glanceLabel.empty()) {
            line += info.glanceLabel;
            line += ' ';
        }
        line += text;
        if (!info.unit.empty()) {
            line += ' ';
            line += info.unit;
        }
    }
    return line;
}

void StationReceiver::OnFrame(const QByteArray& raw, const QByteArray& unescaped)
{
    const std::string_view frame(unescaped.constData(), static_cast<std::size_t>(unescaped.size()));
    if (!IsBeaconFrame(frame))
        return;
    // One reading of the clock per frame: the time printed, the stamp in
    // the log and the day the log is named after all agree.
    const FixedClock now(clock_.Now());
    // Printed and forgotten: a station runs for months and keeps no records.
    const TelemetryRecord record = DecodeBeacon(BeaconPayload(frame), TimestampNow(now));
    ++frames_;

    const std::string path = DayLogPath(settings_.logDir, now);
    const Status appended =
        AppendToDayLog(path, std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())), now);
    if (!appended.ok()) {
        ++unlogged_;
        // The same failure again is not news: a full disk would flood the
        // journal with one line per frame.
        if (appended.reason() != lastLogError_)
            err_ << kProgram << ": " << UserMessage(appended, "could not be written") << '\n';
    }
    lastLogError_ = appended.reason();

    // A frame counts once however many outboxes it missed.
    bool forwarded = true;
    if (settings_.sids)
        forwarded = Forward(record.rxTimestamp, frame.substr(1));
    if (influx_)
        if (const std::optional<std::string> point = InfluxPoint(record, settings_.influxStation, influxTimes_))
            forwarded = Enqueue(influx_, *point) && forwarded;
    if (!forwarded)
        ++unforwarded_;
    Print(FrameLine(record, frames_));

    const UtcMilliseconds time = std::chrono::floor<std::chrono::milliseconds>(now.Now());
    if (silenceWatch_) {
        if (const auto heard = silenceWatch_->Heard(time))
            Raise(*heard);
        WatchForSilence();
    }
    if (limitWatch_)
        for (const AlarmEvent& event : limitWatch_->Watch(record, time))
            Raise(event);
}

bool StationReceiver::Forward(std::string_view rxTimestamp, std::string_view beacon)
{
    const std::optional<std::string> item = SidsItem(rxTimestamp, beacon);
    if (!item)
        return true;  // our own clock's time always reads
    if (settings_.sidsDryRun) {
        const HttpRequest request = SidsForwarder(*settings_.sids).request(*item);
        Print(request.method + " " + request.url + "\n" + request.body);
        return true;
    }
    return Enqueue(sids_, *item);
}

bool StationReceiver::Enqueue(Outlet* outlet, const std::string& item)
{
    if (!outlet->forwarding)
        return false;  // said when it could not be opened, and hourly
    const Result<std::uint64_t> appended = outlet->forwarding->Enqueue(item);
    if (!appended.ok()) {
        if (appended.status().reason() != lastOutboxError_)
            err_ << kProgram << ": " << UserMessage(appended.status(), "could not be written") << '\n';
        lastOutboxError_ = appended.status().reason();
        return false;
    }
    lastOutboxError_.clear();
    outlet->dropped += *appended;
    SayDropped(*outlet, false);
    return true;
}

// The drops for the limit, at most once a minute: at the limit every new
// item drops an old one, and a line per frame would bury everything else.
void StationReceiver::SayDropped(Outlet& outlet, bool closing)
{
    using namespace std::chrono_literals;
    if (outlet.dropped == outlet.droppedSaid)
        return;
    const UtcMilliseconds now = Now();
    if (!closing && outlet.droppedSaid > 0 && now - outlet.droppedSaidAt < 1min)
        return;
    err_ << kProgram << ": outbox " << outlet.name << " over its limit of " << (settings_.outboxLimitBytes >> 20)
         << " MB: dropped the oldest items, " << outlet.dropped << " so far\n";
    outlet.droppedSaid = outlet.dropped;
    outlet.droppedSaidAt = now;
}

void StationReceiver::Print(const std::string& line)
{
    if (outputLost_)
        return;
    errno = 0;
    out_ << line << '\n' << std::flush;
    if (out_)
        return;
    // A reader that left (`| head -1`) ends the printing, not the logging.
    outputLost_ = true;
    const Status lost = Status::Failure(errno != 0 ? std::strerror(errno) : "write error", "standard output");
    err_ << kProgram << ": " << UserMessage(lost) << "; frames are still logged in " << settings_.logDir << '\n';
}

void StationReceiver::OnConnected() { err_ << kProgram << ": connected to " << Server(settings_) << '\n'; }

void StationReceiver::OnConnectionLost(const QString& reason, int retrySeconds)
{
    if (stopping_)
        return;
    err_ << kProgram << ": " << UserMessage(Status::Failure(reason.toStdString(), Server(settings_)));
    if (retrySeconds > 0) {
        err_ << "; retrying in " << retrySeconds << " s\n";
        return;
    }
    err_ << '\n';
    // Without retries the run ends here: a server that closed in good
    // order ends it well, anything else is a failure.
    EndReception(client_.State() == ConnectionState::PeerClosing && frames_ > 0 ? 0 : 1);
}

namespace {

int signalPipe[2] = {-1, -1};

// Every wait of the forwarding (the answer timeout, the retries, the
// gathering of a batch, the size reports), shortened in tests.
OutboxSender::Waits ForwardingWaits()
{
    OutboxSender::Waits waits;
    waits.answer = ScaledForTests(waits.answer);
    waits.first = ScaledForTests(waits.first);
    waits.longest = ScaledForTests(waits.longest);
    waits.gather = ScaledForTests(waits.gather);
    waits.sizeReport = ScaledForTests(waits.sizeReport);
    return waits;
}

void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

int RunStationReceiver(const ReceiverSettings& settings, int& argc, char** argv)
{
    QCoreApplication application(argc, argv);
    SystemClock clock;
    StationReceiver receiver(settings, std::cout, std::cerr, clock);
    if (const Status opened = receiver.Open(ForwardingWaits()); !opened.ok()) {
        std::cerr << kProgram << ": " << UserMessage(opened) << '\n';
        return 1;
    }

    const AlarmSettings& alarms = settings.alarms;
    if (!alarms.limitsPath.empty()) {
        const LimitsFile limits = ReadLimits(alarms.limitsPath);
        for (const std::string& problem : limits.problems)
            std::cerr << kProgram << ": " << problem << '\n';
        if (!limits.readStatus.ok())
            return 1;
        // A station that believes it is watched must not run unwatched.
        if (!limits.limits.any()) {
            std::cerr << kProgram << ": " << alarms.limitsPath << ": not one usable limit in it\n";
            return 1;
        }
        receiver.WatchLimits(limits.limits);
    }
    AlarmPrinter printer(std::cerr);
    if (!alarms.limitsPath.empty() || alarms.silence)
        receiver.AddAlarmSink(printer);
    std::optional<AlarmProgram> program;
    if (!alarms.program.empty())
        receiver.AddAlarmSink(program.emplace(alarms.program, std::cerr));

    // Signals arrive through a pipe, so that stopping happens in the event
    // loop, between frames, never inside one.
    if (::pipe(signalPipe) != 0) {
        std::cerr << kProgram << ": cannot watch for signals\n";
        return 1;
    }
    QSocketNotifier stopRequested(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopRequested, &QSocketNotifier::activated, &receiver, [&] {
        stopRequested.setEnabled(false);
        receiver.Stop();
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A closed standard output shows as a failed write, not a silent death.
    ::signal(SIGPIPE, SIG_IGN);

    // The last alarms' programs still run (or wait) when reception ends:
    // they get their time, within a bound, before the program exits.
    QTimer grace;
    grace.setSingleShot(true);
    int status = 0;
    QObject::connect(
        &receiver, &StationReceiver::Finished, &application,
        [&](int finished) {
            status = finished;
            if (!program || program->idle()) {
                QCoreApplication::exit(status);
                return;
            }
            QObject::connect(&*program, &AlarmProgram::Idle, &application, [&] { QCoreApplication::exit(status); });
            QObject::connect(&grace, &QTimer::timeout, &application, [&] {
                program->Abandon();
                QCoreApplication::exit(status);
            });
            grace.start(kAlarmProgramsGrace);
        },
        Qt::QueuedConnection);
    if (const Status started = receiver.Start(); !started.ok()) {
        std::cerr << kProgram << ": " << UserMessage(started) << '\n';
        return 1;
    }
    return application.exec();
}

}  // namespace orva
