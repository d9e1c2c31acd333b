#pragma once

#include <QObject>

#include <ostream>
#include <string>
#include <vector>

#include "app/alarm_sink.h"
#include "app/decode_options.h"
#include "live/live_station.h"
#include "timebase/clock.h"

namespace orva {

// Reception on a station computer without a display: the live station
// (live/live_station.h) receives, logs, decodes, watches and forwards; this
// prints one line per frame to `out`, and what the station says (losses,
// reconnects, outboxes) to `err`. Alarms go to every sink added.
class StationReceiver final : public QObject {
    Q_OBJECT
public:
    StationReceiver(ReceiverSettings settings, std::ostream& out, std::ostream& err, const Clock& clock,
                    OutboxSender::Waits waits = {});

    // Takes the log folder and opens the outboxes (LiveStation::Open).
    Status Open() { return station_.Open(); }
    // The limits the records are watched against, read from the settings'
    // limits file by whoever runs the receiver; before Start.
    void WatchLimits(const Limits& limits) { station_.WatchLimits(limits); }
    void AddAlarmSink(AlarmSink& sink) { sinks_.push_back(&sink); }

    Status Start() { return station_.Start(); }
    void Stop();
    std::int64_t frames() const { return station_.frames(); }
    const LiveStation& station() const { return station_; }

    // The line printed for a frame: receive time, record number and the
    // values an operator checks first.
    static std::string FrameLine(const TelemetryRecord& record, std::int64_t number);

signals:
    // Reception is over, with the program's exit status.
    void Finished(int status);

private:
    void Print(const std::string& line);

    std::ostream& out_;
    std::ostream& err_;
    LiveStation station_;
    std::vector<AlarmSink*> sinks_;
    bool outputLost_ = false;
};

// Runs reception until SIGINT or SIGTERM, or until the connection is lost
// for good with --reconnect 0. Exit status 0 only when every frame is in
// the day's log (and, with --reconnect 0, the server closed in good order).
// With `http` the station's HTTP face listens there from before the first
// frame; an address it cannot listen on ends the run at once with 1.
int RunStationReceiver(const ReceiverSettings& settings, const std::optional<HttpListen>& http, int& argc, char** argv);

}  // namespace orva
