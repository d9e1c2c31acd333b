// Live reception from a KISS server: connect and close with "TCP client",
// the state on the lamp every second, and every beacon decoded, shown and
// appended to the day's KISS log.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "export/day_log.h"
#include "sources/live_frame.h"
#include "sources/tcp_kiss_client.h"
#include "ui/chart_panel.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/live_status.h"
#include "ui/parameter_chart.h"
#include "ui/record_browser.h"
#include "ui/main_window.h"

namespace orva::ui {

void MainWindow::SetReceiving(bool ticked)
{
    if (ticked) {
        if (!client_->Connect())
            SetStatus(client_->ErrorText());
        liveStatus_->refresh()->start();
        frameLog_->Clear();
    } else {
        client_->Close();
        RefreshConnectionState();
        liveStatus_->refresh()->stop();
    }
}

void MainWindow::RefreshConnectionState()
{
    liveStatus_->ShowState(static_cast<int>(client_->State()));
    if (!liveStatus_->toggle()->isChecked()) {
        liveStatus_->ShowDetail({});
    } else if (const auto retry = client_->SecondsToRetry()) {
        liveStatus_->ShowDetail(QString("Connection lost; retrying in %1 s").arg(*retry));
    } else if (client_->State() == ConnectionState::Connected) {
        liveStatus_->ShowDetail(LiveFramesText());
    } else {
        liveStatus_->ShowDetail(client_->ErrorText());  // why it ended, or nothing on the way
    }
}

QString MainWindow::LiveFramesText() const
{
    if (liveFrames_ == 0)
        return "no frames yet";
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(clock_->Now() - lastLiveFrame_).count();
    return QString("%1 frame%2, last %3 s ago").arg(liveFrames_).arg(liveFrames_ == 1 ? "" : "s").arg(ago);
}

void MainWindow::OnConnected()
{
    liveFrames_ = 0;
    RefreshConnectionState();
}

void MainWindow::OnLiveFrame(const QByteArray& raw, const QByteArray& unescaped)
{
    const std::string_view frame(unescaped.constData(), static_cast<std::size_t>(unescaped.size()));
    if (!IsBeaconFrame(frame))
        return;  // not a beacon: neither decoded nor logged
    ++liveFrames_;
    // One reading of the clock per frame: the record's time, the stamp in
    // the log and the day the log is named after all agree.
    const FixedClock now(clock_->Now());
    lastLiveFrame_ = now.Now();

    // The browser follows the newest record while it stands on the last
    // one (or there is none); an operator who went back stays there.
    const int before = session_->store.recordCount();
    const bool following = recordBrowser_->position() >= before;
    const bool decoded = DecodeLiveFrame(frame, *session_, *this, now) == DecodeResult::Decoded;
    if (decoded) {
        frameLog_->Flush();
        if (!chart().Extend(session_->store))
            chart().ChartField(session_->store, selectedField_, fieldGrid_->Caption(selectedField_), chartPanel_->bars());
        if (following)
            ShowBrowsedRecord(session_->store.recordCount());
        else
            ShowRecord(recordBrowser_->position());
    }

    // Every beacon goes into the day's log, even one the full store refused.
    // Its folder is made when the first beacon needs it.
    QDir().mkpath(dataFolder_);
    const QString path = QString::fromStdString(DayLogPath(dataFolder_.toStdString(), now));
    const Status appended = AppendToDayLog(
        path.toStdString(), std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())), now);
    if (!appended.ok()) {
        SetStatus(path + " could not be written: " + QString::fromStdString(appended.reason()));
        return;
    }
    // Without a file opened, the day's log is what the exports and the
    // screenshot are named after, and like any input it is never written over.
    if (!fileOpened_ && (lastInputPath_.isEmpty() || lastInputPath_ == liveInputPath_)) {
        lastInputPath_ = liveInputPath_ = path;
        const std::filesystem::path dayLog = QFile::encodeName(path).toStdString();
        if (std::find(loadedInputs_.begin(), loadedInputs_.end(), dayLog) == loadedInputs_.end())
            loadedInputs_.push_back(dayLog);
    }
    if (!decoded)
        SetStatus(QString("The record store is full (%1 records): frame added to %2 but not decoded")
                      .arg(RecordStore::kCapacity)
                      .arg(path));
    else
        SetStatus(QString("%1 bytes has been added to %2").arg(raw.size()).arg(path));
}

}  // namespace orva::ui
