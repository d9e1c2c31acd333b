/*
 * Drives the main window through a load. FileStarting shows the file on the status line and notes
 * the store's record count. Progress moves the bar and yields to the event loop at most every few
 * milliseconds, flushing the frame log first. FileFinished compares the record count with the one
 * noted at the start to warn about a file with no frames, then drops the busy pointer, refreshes
 * the grid and chart, and hides the bar. The window is held by reference, so it must outlive the
 * observer.
 */
#include "ui/window_load_observer.h"

#include <QApplication>
#include <QProgressBar>

#include "decoder/record_store.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/main_window.h"

namespace orva::ui {
namespace {

// Progress calls closer together than this are skipped, so the bar and event loop are serviced
// every 8 ms at most, not once per frame.
constexpr int kYieldEveryMs = 8;

}  // namespace

WindowLoadObserver::WindowLoadObserver(MainWindow& window) : window_(window)
{
    // Started here, so Progress calls within the first 8 ms after construction are skipped too.
    sinceYield_.start();
}

void WindowLoadObserver::FileStarting(const std::string& path)
{
    // FileFinished compares against this; an unchanged count means the file added no record.
    decodedBefore_ = window_.session_->store.recordCount();
    failed_ = false;
    window_.lastInputPath_ = QString::fromStdString(path);
    window_.SetStatus(window_.lastInputPath_);
}

void WindowLoadObserver::ReadFailed(const Status& failure)
{
    const QString message = QString::fromStdString(UserMessage(failure, "could not be read"));
    window_.SetStatus(message);
    window_.readFailures_ << message;
    // Keeps FileFinished from also warning that no frame was found; FileStarting resets it for the
    // next file.
    failed_ = true;
}

void WindowLoadObserver::ProgressMaximum(std::int32_t maximum)
{
    // FileFinished pops every pushed level, so several calls for one file cannot leave the pointer
    // stuck.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A maximum of 0 or less becomes 1, so the bar stays a determinate bar rather than Qt's busy
    // indicator.
    window_.progressBar_->setMaximum(std::max(1, maximum));
    window_.progressBar_->setValue(0);
    window_.progressBar_->show();
}

void WindowLoadObserver::Progress(std::int32_t value)
{
    if (sinceYield_.elapsed() < kYieldEveryMs)
        return;
    window_.progressBar_->setValue(value);
    Yield();
}

void WindowLoadObserver::Yield()
{
    // Frames decoded so far reach the log before the window repaints.
    window_.frameLog_->Flush();
    QApplication::processEvents();
    sinceYield_.restart();
}

void WindowLoadObserver::FrameRefused()
{
    // Said once per observer, not once per file: nothing resets refusedReported_.
    if (refusedReported_)
        return;
    refusedReported_ = true;
    window_.SetStatus(QString("The record store is full (%1 records): further frames are not loaded")
                                .arg(RecordStore::kCapacity));
}

void WindowLoadObserver::FileFinished(const std::string& path)
{
    // A file without a single frame is most likely the wrong file.
    if (!failed_ && window_.session_->store.recordCount() == decodedBefore_ && !refusedReported_) {
        const QString warning = QString::fromStdString(path) + ": no ORVA-KX frame found";
        window_.frameLog_->Append(warning.toStdString());
        window_.SetStatus(warning);
    }
    window_.frameLog_->Flush();
    // Undoes every override pushed during the file, however many there were.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    window_.fieldGrid_->CheckButton(0);
    window_.SelectField(window_.FieldToChartAfterLoad());
    window_.progressBar_->hide();
}

bool WindowLoadObserver::Cancelled() const
{
    // A closing window cancels the rest of the load.
    return window_.closing_;
}

}  // namespace orva::ui
