#pragma once

#include <QObject>
#include <QString>

#include <chrono>

#include "config/conf_ini.h"
#include "decoder/alarm_watch.h"
#include "decoder/limits.h"
#include "decoder/record_store.h"
#include "live/live_station.h"
#include "timebase/clock.h"
#include "ui/status_message.h"

namespace orva::ui {

class FrameLogModel;
class LiveStatus;
class TelemetryModel;
struct InputFiles;

// The window's side of live reception: "TCP client" connects and closes the
// live station (live/live_station.h), the lamp shows its state every
// second, and each beacon the station decoded joins the model's records
// and the frame log. Logging, the folder's lock, forwarding and the alarms are the
// station's.
class LiveReception final : public QObject {
    Q_OBJECT
public:
    LiveReception(TelemetryModel& model, FrameLogModel& frameLog, LiveStatus& status, InputFiles& inputs,
                  QObject* parent = nullptr);

    // The server, the folder of the day's logs (ending in "/") and
    // forwarding to SiDS and InfluxDB, as conf.ini asks.
    void Configure(const ConfIni& conf, const QString& dayLogFolder);
    // The clock that stamps live frames and names the day's log.
    void SetClock(const Clock& clock);
    // The limits live records are watched against, anew.
    void WatchLimits(const Limits& limits) { station_.WatchLimits(limits); }

    // Ticks "TCP client", as the operator would.
    void Start();
    // "TCP client" ticked or cleared.
    void SetReceiving(bool ticked);
    void RefreshConnectionState();
    TcpKissClient& client() { return station_.client(); }

signals:
    void AlarmRaised(const AlarmEvent& event);
    void Message(const StatusMessage& message);

private:
    void OnBeacon(const LiveBeacon& beacon);
    void OnConnected();
    QString FramesText() const;
    void Report(bool error, const QString& text, const QString& path);

    TelemetryModel& model_;
    FrameLogModel& frameLog_;
    LiveStatus& status_;
    InputFiles& inputs_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    LiveStation station_;
    QString dayLogInput_;  // the day's log, while it names the exports
    int frames_ = 0;  // beacons on this connection
    std::chrono::system_clock::time_point lastFrame_;
};

}  // namespace orva::ui
