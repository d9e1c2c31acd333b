#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/alarm_sink.h"
#include "app/decode_options.h"
#include "export/influx_lines.h"
#include "station/forwarding.h"
#include "station/log_folder_lock.h"
#include "sources/tcp_kiss_client.h"
#include "timebase/backoff.h"
#include "timebase/clock.h"

namespace orva {

// Reception on a station computer without a display: every beacon from
// the KISS server goes into the day's log exactly as the window writes it,
// and one line per frame to `out`; losses and reconnects go to `err`. With
// --sids every beacon also goes into the outbox, from which it is sent.
// With limits or a silence set in the settings' alarms, the records and the
// silences between them raise alarms, which go to every sink added.
class StationReceiver final : public QObject {
    Q_OBJECT
public:
    StationReceiver(ReceiverSettings settings, std::ostream& out, std::ostream& err, const Clock& clock);

    // Takes the log folder, which has one live writer (a receiver or a
    // window), and opens the outbox of each forwarder (SiDS, InfluxDB,
    // notifications); what an earlier run left in one is sent first. Only a
    // folder held by another fails: reception must not start then. An
    // outbox that cannot be used is said, and tried again now and then,
    // while reception and the day's log go on without it.
    Status Open(OutboxSender::Waits waits = {});
    // The limits the records are watched against, read from the settings'
    // limits file by whoever runs the receiver; before Start.
    void WatchLimits(const Limits& limits);
    void AddAlarmSink(AlarmSink& sink) { sinks_.push_back(&sink); }

    // Opens (with the default waits) unless Open was called, then connects.
    Status Start();
    // Ends reception cleanly: what was received, the socket's kernel buffer
    // included, is decoded and logged first; no retry starts, requests on
    // their way are answered and a batch being gathered is sent once.
    void Stop();
    std::int64_t frames() const { return frames_; }

    // The line printed for a frame: receive time, record number and the
    // values an operator checks first.
    static std::string FrameLine(const TelemetryRecord& record, std::int64_t number);

signals:
    // Reception is over, with the program's exit status.
    void Finished(int status);

private:
    void OnFrame(const QByteArray& raw, const QByteArray& unescaped);
    void OnConnected();
    void OnConnectionLost(const QString& reason, int retrySeconds);
    void Print(const std::string& line);
    // A server this receiver forwards to, with its outbox once that opened.
    struct Outlet {
        std::function<Forwarder()> make;
        std::string name;
        std::unique_ptr<Forwarding> forwarding;
        std::string problem;  // why the outbox cannot be used, while it cannot
        std::uint64_t dropped = 0;  // oldest items dropped for the limit, this run
        std::uint64_t droppedSaid = 0;  // of those, how many were said
        UtcMilliseconds droppedSaidAt{};
    };
    void AddOutlet(Outlet*& slot, std::string name, std::function<Forwarder()> make);
    void OpenOutlet(Outlet& outlet);
    void ReopenOutlets();
    // Puts a beacon in the SiDS outbox (or, in a dry run, prints its request).
    bool Forward(std::string_view rxTimestamp, std::string_view beacon);
    // Puts an item in an outlet's outbox and has it sent; false when it
    // could not be put there.
    bool Enqueue(Outlet* outlet, const std::string& item);
    void SayDropped(Outlet& outlet, bool closing);
    void ReportOutboxSize();
    // Lets every request on its way be answered, then finishes.
    void EndReception(int status);
    void Raise(const AlarmEvent& event);
    void WatchForSilence();
    UtcMilliseconds Now() const;
    // Ends the run; a frame missing from the day's log fails it.
    void Finish(int status);

    ReceiverSettings settings_;
    std::ostream& out_;
    std::ostream& err_;
    const Clock& clock_;
    TcpKissClient client_;
    std::int64_t frames_ = 0;
    std::int64_t unlogged_ = 0;  // frames that could not be written to the day's log
    std::string lastLogError_;
    std::int64_t unforwarded_ = 0;  // beacons that could not be put in every outbox
    std::int64_t alarmsUnforwarded_ = 0;
    std::string lastOutboxError_;
    LogFolderLock lock_;
    bool opened_ = false;
    OutboxSender::Waits waits_;
    std::vector<std::unique_ptr<Outlet>> outlets_;
    Outlet* sids_ = nullptr;
    Outlet* influx_ = nullptr;
    Outlet* notify_ = nullptr;
    InfluxPointTimes influxTimes_;  // beacons of one millisecond stay apart
    QTimer sizeReport_;
    QTimer reopen_;
    Backoff reopenBackoff_;
    bool outputLost_ = false;
    bool stopping_ = false;
    bool ending_ = false;

    std::optional<AlarmWatch> limitWatch_;
    std::optional<SilenceWatch> silenceWatch_;
    QTimer silenceTimer_;
    std::vector<AlarmSink*> sinks_;
};

// Runs reception until SIGINT or SIGTERM, or until the connection is lost
// for good with --reconnect 0. Exit status 0 only when every frame is in
// the day's log (and, with --reconnect 0, the server closed in good order).
int RunStationReceiver(const ReceiverSettings& settings, int& argc, char** argv);

}  // namespace orva
