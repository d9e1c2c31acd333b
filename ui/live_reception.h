#pragma once

#include <QObject>
#include <QString>

#include <chrono>

#include "config/conf_ini.h"
#include "station/log_folder_lock.h"
#include "timebase/clock.h"
#include "ui/status_message.h"

namespace orva {
class TcpKissClient;
}

namespace orva::ui {

class FrameLogModel;
class LiveStatus;
class TelemetryModel;
class WindowForwarding;
struct InputFiles;

// Live reception from a KISS server: connect and close with "TCP client",
// the state on the lamp every second, and every beacon decoded into the
// records, appended to the day's KISS log and forwarded as conf.ini asks.
// The log folder has one live writer: while a receiver (or another window)
// holds it, beacons are shown but neither logged nor forwarded, and the
// folder is taken over as soon as the other lets it go.
class LiveReception final : public QObject {
    Q_OBJECT
public:
    LiveReception(TelemetryModel& model, FrameLogModel& frameLog, LiveStatus& status, InputFiles& inputs,
                  QObject* parent = nullptr);

    // The server, and the folder of the day's logs (ending in "/").
    void SetServer(const QString& host, int port, int reconnectSeconds);
    void SetDayLogFolder(const QString& folder) { dayLogFolder_ = folder; }
    // Forwarding to SiDS and InfluxDB as conf.ini asks (off when it does not).
    void SetForwarding(const ConfIni& conf);
    // The clock that stamps live frames and names the day's log.
    void SetClock(const Clock& clock) { clock_ = &clock; }

    // Ticks "TCP client", as the operator would.
    void Start();
    // "TCP client" ticked or cleared.
    void SetReceiving(bool ticked);
    void RefreshConnectionState();
    // One frame from the KISS server.
    void OnFrame(const QByteArray& raw, const QByteArray& unescaped);
    TcpKissClient& client() { return *client_; }

signals:
    void Message(const StatusMessage& message);

private:
    void OnConnected();
    QString FramesText() const;
    // Appends the beacon to the day's log; the log's path, or nothing when it could not be written.
    std::optional<QString> LogFrame(const QByteArray& raw, const Clock& now);
    // Takes the day's log folder, or says why not (who holds it: once);
    // true when held. `logPath` is the day's log the frame is for.
    bool HoldLogFolder(const QString& logPath);
    void Report(bool error, const QString& text, const QString& path);

    TelemetryModel& model_;
    FrameLogModel& frameLog_;
    LiveStatus& status_;
    InputFiles& inputs_;
    TcpKissClient* client_;
    WindowForwarding* forwarding_;
    QString dayLogFolder_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    QString dayLogInput_;  // the day's log, while it names the exports
    LogFolderLock folderLock_;
    std::string folderRefusal_;  // who holds the folder, as last said
    int receptions_ = 0;  // ticks of "TCP client": a late stop lets go of nothing newer
    int frames_ = 0;  // beacons on this connection
    std::chrono::system_clock::time_point lastFrame_;
};

}  // namespace orva::ui
