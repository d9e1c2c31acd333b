/*
 * Links the window's live-status line to the live station. Ticking the box connects the station
 * and starts the one-second refresh of lamp and detail text; clearing it disconnects and stops
 * that refresh. Each beacon the station decodes adds to the frame count and goes to the frame log
 * and the telemetry model, and while no file is open the day's log becomes the input that names
 * exports. Configuration problems, station remarks and appended bytes come out as Live status
 * messages, and alarms are passed straight on. SetClock keeps only the clock's address, so that
 * clock must outlive this object.
 */
#include "ui/live_reception.h"

#include <QCheckBox>
#include <QFile>
#include <QTimer>

#include "decoder/frame_decoder.h"
#include "sources/tcp_kiss_client.h"
#include "ui/frame_log_model.h"
#include "ui/input_files.h"
#include "ui/live_status.h"
#include "ui/telemetry_model.h"

namespace orva::ui {

// systemClock_ is declared before station_, so it already exists when the station takes it;
// Configure and SetClock later replace the default settings and this clock.
LiveReception::LiveReception(TelemetryModel& model, FrameLogModel& frameLog, LiveStatus& status, InputFiles& inputs,
                             QObject* parent)
    : QObject(parent), model_(model), frameLog_(frameLog), status_(status), inputs_(inputs),
      station_(LiveStation::Role::Window, LiveSettings{}, systemClock_)
{
    station_.client().setObjectName("Winsock1");
    // Each timer tick redraws the lamp and the detail, which is how "last N s ago" counts up
    // between beacons.
    connect(status_.refresh(), &QTimer::timeout, this, &LiveReception::RefreshConnectionState);
    connect(&status_, &LiveStatus::Toggled, this, &LiveReception::SetReceiving);
    connect(&station_, &LiveStation::BeaconReceived, this, &LiveReception::OnBeacon);
    connect(&station_, &LiveStation::AlarmRaised, this, &LiveReception::AlarmRaised);
    connect(&station_, &LiveStation::Said, this, &LiveReception::Report);
    connect(&station_.client(), &TcpKissClient::Connected, this, &LiveReception::OnConnected);
    // A lost connection shows at once instead of at the next tick.
    connect(&station_.client(), &TcpKissClient::ConnectionLost, this, &LiveReception::RefreshConnectionState);
}

void LiveReception::Configure(const ConfIni& conf, const QString& dayLogFolder)
{
    // Each non-empty problem is reported as an error, but the settings are still applied below.
    for (const std::string& problem : {conf.sidsProblem, conf.influxProblem, conf.outboxLimitProblem})
        if (!problem.empty())
            Report(true, QString::fromStdString(problem), {});
    // The folder is passed as the local file-name encoding's bytes.
    station_.Reconfigure(LiveSettingsFromConf(conf, QFile::encodeName(dayLogFolder).toStdString()));
}

void LiveReception::SetClock(const Clock& clock)
{
    clock_ = &clock;
    station_.SetClock(clock);
}

void LiveReception::Report(bool error, const QString& text, const QString& path)
{
    emit Message({StatusMessage::Kind::Live, error, text, path});
}

void LiveReception::Start()
{
    // Returning here when the box is already ticked keeps a second Start from reconnecting or
    // clearing the frame log.
    if (status_.toggle()->isChecked())
        return;
    // setChecked does not emit clicked, so Toggled is not sent and receiving has to be switched on
    // directly.
    status_.toggle()->setChecked(true);
    SetReceiving(true);
}

void LiveReception::SetReceiving(bool ticked)
{
    if (ticked) {
        // A failed connect is only reported: the timer still starts, so the lamp goes on showing
        // whatever state the client reaches.
        if (const Status connected = station_.Connect(); !connected.ok())
            Report(true, QString::fromStdString(Describe(connected)), {});
        status_.refresh()->start();
        frameLog_.Clear();
    } else {
        // One last refresh before the timer stops, so the lamp shows the closed state and the
        // detail is blanked for the cleared box.
        station_.Disconnect();
        RefreshConnectionState();
        status_.refresh()->stop();
    }
}

void LiveReception::RefreshConnectionState()
{
    TcpKissClient& client = station_.client();
    status_.ShowState(static_cast<int>(client.State()));
    // The checks run in this order: a cleared box blanks the detail, and a pending retry outranks
    // the state.
    if (!status_.toggle()->isChecked()) {
        status_.ShowDetail({});
    } else if (const auto retry = client.SecondsToRetry()) {
        status_.ShowDetail(QString("Connection lost; retrying in %1 s").arg(*retry));
    } else if (client.State() == ConnectionState::Connected) {
        status_.ShowDetail(FramesText());
    } else {
        status_.ShowDetail(client.ErrorText());  // why it ended, or nothing on the way
    }
}

QString LiveReception::FramesText() const
{
    // Example: frames_ = 3 and the last beacon 12 s before now give "3 frames, last 12 s ago";
    // with one frame the "s" is dropped.
    if (frames_ == 0)
        return "no frames yet";
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(clock_->Now() - lastFrame_).count();
    return QString("%1 frame%2, last %3 s ago").arg(frames_).arg(frames_ == 1 ? "" : "s").arg(ago);
}

void LiveReception::OnConnected()
{
    // The count is per connection, so it restarts on each connect.
    frames_ = 0;
    RefreshConnectionState();
}

void LiveReception::OnBeacon(const LiveBeacon& beacon)
{
    ++frames_;
    lastFrame_ = clock_->Now();

    // Read before the append: it is true only for the beacon that makes a full store drop its
    // first record, so the notice below is given once.
    const bool firstToPushOut = model_.records().full() && model_.records().droppedCount() == 0;
    frameLog_.Append(FrameLogLine(beacon.record.rxTimestamp, beacon.hexDump));
    frameLog_.Flush();
    model_.Append(beacon.record, TelemetryModel::Origin::Live);

    // A beacon without a day's log gives no byte report.
    if (beacon.logPath.empty())
        return;
    const QString path = QFile::decodeName(QByteArray::fromStdString(beacon.logPath));
    // Without a file opened, the day's log is what the exports and the
    // screenshot are named after, and like any input it is never written over.
    if (!inputs_.fileOpened && (inputs_.lastPath.isEmpty() || inputs_.lastPath == dayLogInput_)) {
        inputs_.lastPath = dayLogInput_ = path;
        inputs_.AddRead(beacon.logPath);
    }
    // For that one beacon, the store-full notice takes the place of the bytes-added report.
    if (firstToPushOut)
        Report(false,
               QString("The record store is full (%1 records): the oldest records leave the window as new ones "
                       "come; the day's log keeps every frame")
                   .arg(model_.records().capacity()),
               {});
    else
        Report(false, QString("%1 bytes has been added to %2").arg(beacon.rawBytes).arg(path), path);
}

}  // namespace orva::ui
