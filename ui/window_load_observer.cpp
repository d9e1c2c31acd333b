#include "ui/window_load_observer.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include "decoder/record_store.h"
#include "ui/frame_log_model.h"
#include "ui/main_window.h"

namespace orva::ui {
namespace {

constexpr int kYieldEveryMs = 8;

}  // namespace

WindowLoadObserver::WindowLoadObserver(MainWindow& window) : window_(window)
{
    sinceYield_.start();
}

void WindowLoadObserver::FileStarting(const std::string& path)
{
    window_.lastInputPath_ = QString::fromStdString(path);
    window_.text4_->setText(window_.lastInputPath_);
}

void WindowLoadObserver::ReadFailed(const std::string& path, const std::string& reason)
{
    window_.text4_->setText(QString::fromStdString(path + ": could not be read: " + reason));
}

void WindowLoadObserver::ProgressMaximum(std::int32_t maximum)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window_.progressBar1_->setMaximum(std::max(1, maximum));
    window_.progressBar1_->setValue(0);
    window_.progressBar1_->show();
}

void WindowLoadObserver::Progress(std::int32_t value)
{
    if (sinceYield_.elapsed() < kYieldEveryMs)
        return;
    window_.progressBar1_->setValue(value);
    Yield();
}

void WindowLoadObserver::Yield()
{
    window_.frameLog_->Flush();
    QApplication::processEvents();
    sinceYield_.restart();
}

void WindowLoadObserver::FrameRefused()
{
    if (refusedReported_)
        return;
    refusedReported_ = true;
    window_.text4_->setText(QString("The record store is full (%1 records): further frames are not loaded")
                                .arg(RecordStore::kCapacity));
}

void WindowLoadObserver::FileFinished(const std::string&)
{
    window_.frameLog_->Flush();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    window_.option1_[0]->setChecked(true);
    window_.Option1_Click(1);
    window_.HScroll1_Change();
    window_.progressBar1_->hide();
}

bool WindowLoadObserver::Cancelled() const
{
    return window_.closing_;
}

}  // namespace orva::ui
