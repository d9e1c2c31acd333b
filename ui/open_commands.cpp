// The File menu's open commands: reset, choose files, load them in sorted
// order into one sequence of records.
#include <QAction>
#include <QApplication>
#include <QFileDialog>

#include <algorithm>

#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/main_window.h"
#include "ui/window_load_observer.h"

namespace orva::ui {

void MainWindow::OpenKissFiles()
{
    RunOpenCommand(SourceKind::Kiss, "KISS Files (*.kss *.KSS);;All Files (*)");
}

void MainWindow::OpenSatnogsFiles()
{
    RunOpenCommand(SourceKind::Satnogs, "Log Files (*.csv *.CSV);;All Files (*)");
}

void MainWindow::ResetForOpen()
{
    ResetGrid();
    fieldGrid_->ClearValues();
    session_->store.ResetCount();
    frameLog_->Clear();
}

void MainWindow::RunOpenCommand(SourceKind kind, const QString& filter)
{
    if (loading_)
        return;  // one load at a time; the menu is disabled meanwhile anyway
    ResetForOpen();

    std::optional<QStringList> chosen;
    if (openDialog_)
        chosen = openDialog_(filter);
    else {
        const QStringList names = QFileDialog::getOpenFileNames(this, {}, {}, filter);
        if (!names.isEmpty())
            chosen = names;
    }
    // A cancel loads the previous selection again, with this command's reader.
    if (chosen) {
        openedFiles_ = *chosen;
        std::sort(openedFiles_.begin(), openedFiles_.end());
    }
    LoadList([kind](const std::string&) { return kind; });
}

void MainWindow::OpenAtStart(const QStringList& paths)
{
    ResetForOpen();
    openedFiles_ = paths;
    std::sort(openedFiles_.begin(), openedFiles_.end());
    LoadList(SourceKindForPath);
}

void MainWindow::LoadList(const std::function<SourceKind(const std::string&)>& readerFor)
{
    loading_ = true;
    openKiss_->setEnabled(false);
    openSatnogs_->setEnabled(false);

    WindowLoadObserver observer(*this);
    LoadRun run{*session_, *this, observer, {}, {}};
    for (const QString& entry : openedFiles_) {
        if (observer.Cancelled())
            break;
        const std::string path = entry.toStdString();
        loadedInputs_ << entry;
        fileOpened_ = true;
        observer.Yield();
        LoadFile(path, readerFor(path), run);
    }

    openKiss_->setEnabled(true);
    openSatnogs_->setEnabled(true);
    loading_ = false;
    ReportRedLimits();
    emit LoadFinished();
}

}  // namespace orva::ui
