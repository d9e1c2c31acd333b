#include "app/station_receiver.h"
#include "app/stop_signals.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "app/alarm_program.h"
#include "config/limits_file.h"
#include "decoder/field_table.h"
#include "decoder/render_field_value.h"
#include "live/station_http.h"

namespace orva {
namespace {

constexpr const char* kProgram = "orva-decode";
// At the end of a run, alarm programs still running or waiting get this
// long: longer than one program may take, short of systemd's stop timeout.
constexpr std::chrono::seconds kAlarmProgramsGrace{35};

}  // namespace

StationReceiver::StationReceiver(ReceiverSettings settings, std::ostream& out, std::ostream& err, const Clock& clock,
                                 OutboxSender::Waits waits)
    : out_(out), err_(err), station_(LiveStation::Role::Receiver, std::move(settings), clock, waits)
{
    connect(&station_, &LiveStation::Said, this, [this](bool, const QString& text, const QString&) {
        err_ << kProgram << ": " << text.toStdString() << '\n' << std::flush;
    });
    connect(&station_, &LiveStation::DryRunRequest, this,
            [this](const QString& request) { Print(request.toStdString()); });
    connect(&station_, &LiveStation::BeaconReceived, this,
            [this](const LiveBeacon& beacon) { Print(FrameLine(beacon.record, beacon.number)); });
    connect(&station_, &LiveStation::AlarmRaised, this, [this](const AlarmEvent& event) {
        for (AlarmSink* sink : sinks_)
            sink->Raise(event);
    });
    connect(&station_, &LiveStation::Finished, this, &StationReceiver::Finished);
}

void StationReceiver::Stop()
{
    out_.flush();
    station_.Stop();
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
    err_ << kProgram << ": " << Describe(lost) << "; frames are still logged in " << station_.settings().logDir << '\n';
}

namespace {

// The HTTP face, listening, or why it cannot: before reception starts, so
// that a port in use ends the run before any frame is taken.
Result<std::unique_ptr<StationHttp>> ServeHttp(const HttpListen& listen, const LiveStation& station, const Clock& clock)
{
    auto http = std::make_unique<StationHttp>(station, ORVA_VERSION, clock);
    if (Status listening = http->Listen(listen.address, listen.port); !listening.ok())
        return listening;
    const bool v6 = listen.address.find(':') != std::string::npos;
    const std::string where = (v6 ? "[" + listen.address + "]" : listen.address) + ":" + std::to_string(http->port());
    std::cerr << kProgram << ": status page on http://" << where << "/, metrics on http://" << where << "/metrics\n";
    if (!QHostAddress(QString::fromStdString(listen.address)).isLoopback())
        std::cerr << kProgram << ": the HTTP server on " << where
                  << " asks no password: whoever reaches it sees the station's status; put a reverse proxy with TLS"
                     " and a password in front of it\n";
    return http;
}

}  // namespace

int RunStationReceiver(const ReceiverSettings& settings, const std::optional<HttpListen>& http, int& argc, char** argv)
{
    QCoreApplication application(argc, argv);
    SystemClock clock;
    StationReceiver receiver(settings, std::cout, std::cerr, clock);
    if (const Status opened = receiver.Open(); !opened.ok()) {
        std::cerr << kProgram << ": " << Describe(opened) << '\n';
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
    std::unique_ptr<StationHttp> httpFace;
    if (http) {
        auto served = ServeHttp(*http, receiver.station(), clock);
        if (!served.ok()) {
            std::cerr << kProgram << ": " << Describe(served.status()) << '\n';
            return 1;
        }
        httpFace = std::move(served.value());
    }
    AlarmPrinter printer(std::cerr);
    if (!alarms.limitsPath.empty() || alarms.silence)
        receiver.AddAlarmSink(printer);
    std::optional<AlarmProgram> program;
    if (!alarms.program.empty())
        receiver.AddAlarmSink(program.emplace(alarms.program, std::cerr));

    // Signals arrive through a pipe, so that stopping happens in the event
    // loop, between frames, never inside one.
    StopSignals stopOnSignal([&receiver] { receiver.Stop(); });
    if (!stopOnSignal.Watch()) {
        std::cerr << kProgram << ": cannot watch for signals\n";
        return 1;
    }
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
        std::cerr << kProgram << ": " << Describe(started) << '\n';
        return 1;
    }
    return application.exec();
}

}  // namespace orva
