#include "ui/live_reception.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <optional>

#include "decoder/frame_decoder.h"
#include "export/day_log.h"
#include "sources/kiss_framing.h"
#include "sources/live_frame.h"
#include "sources/tcp_kiss_client.h"
#include "ui/frame_log_model.h"
#include "ui/input_files.h"
#include "ui/live_status.h"
#include "ui/telemetry_model.h"
#include "timebase/timestamp_text.h"
#include "ui/window_forwarding.h"

namespace orva::ui {

LiveReception::LiveReception(TelemetryModel& model, FrameLogModel& frameLog, LiveStatus& status, InputFiles& inputs,
                             QObject* parent)
    : QObject(parent), model_(model), frameLog_(frameLog), status_(status), inputs_(inputs),
      client_(new TcpKissClient(this)), forwarding_(new WindowForwarding(this))
{
    client_->setObjectName("Winsock1");
    connect(status_.refresh(), &QTimer::timeout, this, &LiveReception::RefreshConnectionState);
    connect(&status_, &LiveStatus::Toggled, this, &LiveReception::SetReceiving);
    connect(client_, &TcpKissClient::FrameReceived, this, &LiveReception::OnFrame);
    connect(client_, &TcpKissClient::Connected, this, &LiveReception::OnConnected);
    connect(client_, &TcpKissClient::ConnectionLost, this, &LiveReception::RefreshConnectionState);
    connect(forwarding_, &WindowForwarding::Message, this,
            [this](bool error, const QString& text) { Report(error, text, {}); });
}

void LiveReception::SetForwarding(const ConfIni& conf) { forwarding_->Configure(conf); }

void LiveReception::Report(bool error, const QString& text, const QString& path)
{
    emit Message({StatusMessage::Kind::Live, error, text, path});
}

void LiveReception::SetServer(const QString& host, int port, int reconnectSeconds)
{
    client_->SetRemote(host, port);
    client_->SetReconnectSeconds(reconnectSeconds);
}

void LiveReception::Start()
{
    if (status_.toggle()->isChecked())
        return;
    status_.toggle()->setChecked(true);
    SetReceiving(true);
}

void LiveReception::SetReceiving(bool ticked)
{
    ++receptions_;
    if (ticked) {
        if (!client_->Connect())
            Report(true, client_->ErrorText(), {});
        status_.refresh()->start();
        frameLog_.Clear();
    } else {
        client_->Close();
        RefreshConnectionState();
        status_.refresh()->stop();
        // The folder goes once what is on its way to a server was answered.
        forwarding_->Stop([this, reception = receptions_] {
            if (reception == receptions_)
                folderLock_.Release();
        });
    }
}

bool LiveReception::HoldLogFolder(const QString& logPath)
{
    const Status taken = folderLock_.Take(QFile::encodeName(dayLogFolder_).toStdString());
    if (!taken.ok() && !folderLock_.refused()) {
        Report(true, logPath + " could not be written: " + QString::fromStdString(taken.reason()), logPath);
        return false;
    }
    if (!taken.ok()) {
        const std::string refusal = UserMessage(taken);
        if (refusal != folderRefusal_)
            Report(true,
                   QString::fromStdString(refusal) + "; live frames are shown here but neither logged nor forwarded",
                   {});
        folderRefusal_ = refusal;
        return false;
    }
    if (!folderRefusal_.empty())
        Report(false, "Took over " + dayLogFolder_ + ": live frames are logged and forwarded from now on", {});
    folderRefusal_.clear();
    return true;
}

void LiveReception::RefreshConnectionState()
{
    status_.ShowState(static_cast<int>(client_->State()));
    if (!status_.toggle()->isChecked()) {
        status_.ShowDetail({});
    } else if (const auto retry = client_->SecondsToRetry()) {
        status_.ShowDetail(QString("Connection lost; retrying in %1 s").arg(*retry));
    } else if (client_->State() == ConnectionState::Connected) {
        status_.ShowDetail(FramesText());
    } else {
        status_.ShowDetail(client_->ErrorText());  // why it ended, or nothing on the way
    }
}

QString LiveReception::FramesText() const
{
    if (frames_ == 0)
        return "no frames yet";
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(clock_->Now() - lastFrame_).count();
    return QString("%1 frame%2, last %3 s ago").arg(frames_).arg(frames_ == 1 ? "" : "s").arg(ago);
}

void LiveReception::OnConnected()
{
    frames_ = 0;
    RefreshConnectionState();
}

void LiveReception::OnFrame(const QByteArray& raw, const QByteArray& unescaped)
{
    const std::string_view frame(unescaped.constData(), static_cast<std::size_t>(unescaped.size()));
    if (!IsBeaconFrame(frame))
        return;  // not a beacon: neither decoded nor logged
    ++frames_;
    // One reading of the clock per frame: the record's time, the stamp in
    // the log and the day the log is named after all agree.
    const FixedClock now(clock_->Now());
    lastFrame_ = now.Now();

    const bool firstToPushOut = model_.records().full() && model_.records().droppedCount() == 0;
    const std::string receiveTime = TimestampNow(now);
    const BeaconBytes beacon = BeaconPayload(frame);
    frameLog_.Append(FrameLogLine(receiveTime, BeaconHexDump(beacon)));
    frameLog_.Flush();
    model_.Append(DecodeBeacon(beacon, receiveTime), TelemetryModel::Origin::Live);

    const std::optional<QString> path = LogFrame(raw, now);
    if (!path)
        return;
    // Only what the day's log holds is forwarded: the outbox lives beside it.
    forwarding_->Forward(QFile::encodeName(dayLogFolder_).toStdString(), frame, now);
    if (firstToPushOut)
        Report(false,
               QString("The record store is full (%1 records): the oldest records leave the window as new ones "
                       "come; the day's log keeps every frame")
                   .arg(model_.records().capacity()),
               {});
    else
        Report(false, QString("%1 bytes has been added to %2").arg(raw.size()).arg(*path), *path);
}

std::optional<QString> LiveReception::LogFrame(const QByteArray& raw, const Clock& now)
{
    // Every beacon goes into the day's log, also once the window lets old
    // records go; the lock makes its folder when the first beacon needs it.
    const QString path = QString::fromStdString(DayLogPath(dayLogFolder_.toStdString(), now));
    if (!HoldLogFolder(path))
        return std::nullopt;
    const Status appended = AppendToDayLog(path.toStdString(),
                                           std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())),
                                           now);
    if (!appended.ok()) {
        Report(true, path + " could not be written: " + QString::fromStdString(appended.reason()), path);
        return std::nullopt;
    }
    // Without a file opened, the day's log is what the exports and the
    // screenshot are named after, and like any input it is never written over.
    if (!inputs_.fileOpened && (inputs_.lastPath.isEmpty() || inputs_.lastPath == dayLogInput_)) {
        inputs_.lastPath = dayLogInput_ = path;
        inputs_.AddRead(QFile::encodeName(path).toStdString());
    }
    return path;
}

}  // namespace orva::ui
