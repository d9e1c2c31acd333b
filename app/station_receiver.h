#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/alarm_sink.h"
#include "app/decode_options.h"
#include "export/influx_lines.h"
#include "station/forwarding.h"
#include "station/outbox_lock.h"
#include "sources/tcp_kiss_client.h"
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

    // Takes the log folder's outbox lock when this receiver forwards, or
    // when a forwarding receiver left an outbox there, and opens the
    // outbox of each forwarder (SiDS, InfluxDB); what an earlier run left
    // in one is sent first. A failure (the lock held by another receiver)
    // means reception must not start.
    Status OpenOutbox(OutboxSender::Waits waits = {});
    // The limits the records are watched against, read from the settings'
    // limits file by whoever runs the receiver; before Start.
    void WatchLimits(const Limits& limits);
    void AddAlarmSink(AlarmSink& sink) { sinks_.push_back(&sink); }

    void Start();
    // Ends reception cleanly: what was received, the socket's kernel buffer
    // included, is decoded and logged first.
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
    Result<Forwarding*> OpenForwarding(Forwarder forwarder, OutboxSender::Waits waits);
    // Puts a beacon in the SiDS outbox (or, in a dry run, prints its request).
    void Forward(std::string_view rxTimestamp, std::string_view beacon);
    // Puts an item in a forwarder's outbox and has it sent.
    void Enqueue(Forwarding& forwarding, const std::string& item);
    void ReportOutboxSize();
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
    std::int64_t unforwarded_ = 0;  // beacons that could not be put in the outbox
    std::string lastOutboxError_;
    OutboxLock lock_;
    std::vector<std::unique_ptr<Forwarding>> forwardings_;
    Forwarding* sids_ = nullptr;
    Forwarding* influx_ = nullptr;
    InfluxPointTimes influxTimes_;  // beacons of one millisecond stay apart
    Forwarding* notify_ = nullptr;
    QTimer sizeReport_;
    bool outputLost_ = false;
    bool stopping_ = false;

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
