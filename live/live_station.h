#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>

#include "decoder/alarm_watch.h"
#include "decoder/limits.h"
#include "decoder/telemetry_record.h"
#include "live/live_outlets.h"
#include "live/live_settings.h"
#include "live/station_health.h"
#include "sources/tcp_kiss_client.h"
#include "station/log_folder_lock.h"
#include "station/outbox_sender.h"
#include "timebase/clock.h"

namespace orva {

// A beacon as the station handed it on: decoded once, for whoever shows it.
struct LiveBeacon {
    TelemetryRecord record;
    std::string hexDump;  // the 272 bytes in 544 hex digits
    std::int64_t number = 0;  // beacons received by this station so far, this one included
    int rawBytes = 0;  // the frame as received, escaped, with its FENDs
    std::string logPath;  // the day's log it went into; empty when it did not
};

// The whole path of a live beacon, for orva-decode --connect and for the
// window alike: the KISS client and its reconnects, the day's log and the
// lock on its folder, the decoding (once), the limits and silence watch
// with their alarms, the forwarders (SiDS, InfluxDB, notifications) with
// their outboxes, and the counts. It says what happens through signals,
// without a program name: each program words the surroundings itself.
class LiveStation final : public QObject {
    Q_OBJECT
public:
    // Who runs the station. A receiver holds the log folder for its whole
    // run and refuses to start without it; a window takes it with a beacon
    // and, while another holds it, shows frames without logging or
    // forwarding them, taking the folder over once it is free.
    enum class Role { Receiver, Window };

    LiveStation(Role role, LiveSettings settings, const Clock& clock, OutboxSender::Waits waits = {},
                QObject* parent = nullptr);
    ~LiveStation() override;

    // A receiver: takes the log folder and opens the outbox of each
    // forwarder; what an earlier run left in one is sent first. Only a
    // folder held by another fails. An outbox that cannot be used is said,
    // and tried again now and then, while reception goes on without it.
    Status Open();
    // The limits the records are watched against from now on; none (an
    // empty Limits) stops the watch.
    void WatchLimits(const Limits& limits);

    // A receiver: opens unless Open was called, says so and connects.
    Status Start();
    // A receiver: ends reception cleanly; what was received, the socket's
    // kernel buffer included, is decoded and logged first; no retry
    // starts, requests on their way are answered and a batch being
    // gathered is sent once. Finished follows.
    void Stop();

    // A window: connects; fails when no usable server is configured.
    Status Connect();
    // A window: closes the connection; the folder and the outboxes go once
    // what is on its way to a server was answered.
    void Disconnect();
    // A window: new settings (conf.ini read again). The same forwarding
    // keeps the senders: a request on its way is answered and marked, not
    // sent a second time by new ones.
    void Reconfigure(const LiveSettings& settings);

    // The clock that stamps live frames and names the day's log; before
    // the first beacon.
    void SetClock(const Clock& clock) { clock_ = &clock; }
    TcpKissClient& client() { return client_; }
    const LiveSettings& settings() const { return settings_; }
    std::int64_t frames() const { return frames_; }
    std::int64_t unlogged() const { return unlogged_; }
    std::int64_t unforwarded() const { return unforwarded_; }
    // The counts, the latest record, the outboxes and the alarm states now.
    StationHealth Health() const;

    // "HOST:PORT", "[v6]:PORT".
    std::string Server() const;

signals:
    // A beacon was received, logged (when it could be) and forwarded.
    void BeaconReceived(const LiveBeacon& beacon);
    void AlarmRaised(const AlarmEvent& event);
    // What happened to the log, the folder, the outboxes and the senders;
    // `path` names the file it is about, when one is.
    void Said(bool error, const QString& text, const QString& path);
    // --sids-dry-run: the request that would have been sent.
    void DryRunRequest(const QString& request);
    // A receiver's reception is over, with the program's exit status.
    void Finished(int status);

private:
    void OnFrame(const QByteArray& raw, const QByteArray& unescaped);
    void OnConnectionLost(const QString& reason, int retrySeconds);
    void Say(bool error, const std::string& text, const std::string& path = {});
    // Takes the log folder for a window's beacon, or says why not (who
    // holds it: once); true when held.
    bool HoldLogFolder(const std::string& logPath);
    void EndReception(int status);
    void Finish(int status);
    void Raise(const AlarmEvent& event);
    void WatchForSilence();
    UtcMilliseconds Now() const;

    Role role_;
    LiveSettings settings_;
    const Clock* clock_;
    TcpKissClient client_;
    LiveOutlets outlets_;
    LogFolderLock lock_;
    std::string folderRefusal_;  // who holds the folder, as last said
    int receptions_ = 0;  // a window's connections: a late disconnect lets go of nothing newer

    std::int64_t frames_ = 0;
    std::int64_t logged_ = 0;
    std::int64_t unlogged_ = 0;  // frames that could not be written to the day's log
    std::int64_t connections_ = 0;
    bool connected_ = false;
    std::optional<UtcMilliseconds> lastFrameTime_;
    std::optional<TelemetryRecord> lastRecord_;
    std::string lastLogError_;
    std::int64_t unforwarded_ = 0;  // beacons that could not be put in every outbox
    std::int64_t alarmsUnforwarded_ = 0;
    bool stopping_ = false;
    bool ending_ = false;

    std::optional<AlarmWatch> limitWatch_;
    std::optional<SilenceWatch> silenceWatch_;
    QTimer silenceTimer_;
};

}  // namespace orva
