// Live reception from a KISS server: connect and close with "TCP client",
// the state on the lamp every second, and every beacon decoded, shown and
// appended to the day's KISS log.
#include <QTimer>

#include "sources/live_frame.h"
#include "sources/tcp_kiss_client.h"
#include "ui/frame_log_model.h"
#include "ui/live_status.h"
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
}

void MainWindow::OnLiveFrame(const QByteArray& raw, const QByteArray& unescaped)
{
    const std::string_view frame(unescaped.constData(), static_cast<std::size_t>(unescaped.size()));
    if (!IsBeaconFrame(frame))
        return;  // not a beacon: neither decoded nor logged

    const bool decoded = DecodeLiveFrame(frame, *session_, *this, *clock_) == DecodeResult::Decoded;
    if (decoded) {
        frameLog_->Flush();
        SelectField(selectedField_);
    }

    // Every beacon goes into the day's log, even one the full store refused.
    const QString path = QString::fromStdString(DayLogPath(dataFolder_.toStdString(), *clock_));
    const AppendResult appended = AppendToDayLog(
        path.toStdString(), std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())), *session_, *clock_);
    if (!appended.ok())
        SetStatus(path + " could not be written: " + QString::fromStdString(appended.error));
    else if (!decoded)
        SetStatus(QString("The record store is full (%1 records): frame added to %2 but not decoded")
                            .arg(RecordStore::kCapacity)
                            .arg(path));
    else
        SetStatus(QString("%1 bytes has been added to %2").arg(raw.size()).arg(path));
}

}  // namespace orva::ui
