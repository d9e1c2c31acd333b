// The File menu's open commands: reset, choose files, load them in sorted
// order into one sequence of records.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>

#include "ui/frame_log_model.h"
#include "ui/main_window.h"
#include "ui/window_load_observer.h"

namespace orva::ui {

void MainWindow::MnuOpenKISSFile_Click()
{
    RunOpenCommand(SourceKind::Kiss, "KISS Files (*.kss *.KSS);;All Files (*)");
}

void MainWindow::MnuOpenServerLog_Click()
{
    RunOpenCommand(SourceKind::Satnogs, "Log Files (*.csv *.CSV);;All Files (*)");
}

void MainWindow::ResetForOpen()
{
    InitFieldCatalogue();
    for (QLineEdit* box : text1_)
        box->clear();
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
        list3_ = *chosen;
        std::sort(list3_.begin(), list3_.end());
    }
    LoadList([kind](const std::string&) { return kind; });
}

void MainWindow::OpenAtStart(const QStringList& paths)
{
    ResetForOpen();
    list3_ = paths;
    std::sort(list3_.begin(), list3_.end());
    LoadList(SourceKindForPath);
}

void MainWindow::LoadList(const std::function<SourceKind(const std::string&)>& readerFor)
{
    loading_ = true;
    openKiss_->setEnabled(false);
    openSatnogs_->setEnabled(false);

    WindowLoadObserver observer(*this);
    LoadRun run{*session_, *this, observer, {}, {}};
    for (const QString& entry : list3_) {
        if (observer.Cancelled())
            break;
        const std::string path = entry.toStdString();
        loadedInputs_ << entry;
        observer.Yield();
        LoadFile(path, readerFor(path), run);
    }

    openKiss_->setEnabled(true);
    openSatnogs_->setEnabled(true);
    loading_ = false;
    emit LoadFinished();
}

}  // namespace orva::ui
