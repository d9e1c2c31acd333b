// The File menu's open commands: choose files, then reset and load them in
// sorted order into one sequence of records.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QUrl>

#include <algorithm>

#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/main_window.h"
#include "ui/record_browser.h"
#include "ui/window_load_observer.h"

namespace orva::ui {
namespace {

// The name as the file system knows it. A QString cannot hold a name that
// is not UTF-8, but a file URL can: its percent-encoding keeps the bytes.
std::filesystem::path NativePath(const QUrl& url)
{
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

std::vector<std::filesystem::path> NativePaths(const QStringList& names)
{
    std::vector<std::filesystem::path> paths;
    for (const QString& name : names)
        paths.emplace_back(QFile::encodeName(name).toStdString());
    return paths;
}

}  // namespace

void MainWindow::SetOpenDialog(OpenDialog dialog)
{
    openDialog_ = [dialog = std::move(dialog)](const QString& filter, const QString&) { return dialog(filter); };
}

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
    recordBrowser_->SetMaximum(0);
    frameLog_->Clear();
}

std::vector<std::filesystem::path> MainWindow::ChooseFiles(const QString& filter, const QString& dialog)
{
    const QString folder = settings_.folder(dialog);
    std::vector<std::filesystem::path> paths;
    if (openDialog_) {
        paths = NativePaths(openDialog_(filter, folder).value_or(QStringList()));
    } else {
        const QUrl start = folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
        for (const QUrl& url : QFileDialog::getOpenFileUrls(this, {}, start, filter))
            if (url.isLocalFile())
                paths.push_back(NativePath(url));
    }
    if (!paths.empty())
        settings_.SetFolderOf(dialog, QFile::decodeName(QByteArray::fromStdString(paths.front().native())));
    return paths;
}

void MainWindow::RunOpenCommand(SourceKind kind, const QString& filter)
{
    if (loading_)
        return;  // one load at a time; the menu is disabled meanwhile anyway
    // Nothing changes before files are chosen: a cancel keeps what is loaded.
    std::vector<std::filesystem::path> chosen = ChooseFiles(filter, kind == SourceKind::Kiss ? "kiss" : "satnogs");
    if (chosen.empty())
        return;
    ResetForOpen();
    SetOpenedFiles(std::move(chosen));
    LoadList([kind](const std::string&) { return kind; });
}

void MainWindow::OpenAtStart(const QStringList& paths)
{
    OpenAtStart(NativePaths(paths));
}

void MainWindow::OpenAtStart(std::vector<std::filesystem::path> paths)
{
    ResetForOpen();
    SetOpenedFiles(std::move(paths));
    LoadList(SourceKindForPath);
}

QStringList MainWindow::openedFiles() const
{
    QStringList names;
    for (const std::filesystem::path& path : openedFiles_)
        names << QFile::decodeName(QByteArray::fromStdString(path.native()));
    return names;
}

void MainWindow::SetOpenedFiles(std::vector<std::filesystem::path> paths)
{
    // By the bytes of the whole name, so daily logs load in date order.
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
    openedFiles_ = std::move(paths);
}

void MainWindow::LoadList(const std::function<SourceKind(const std::string&)>& readerFor)
{
    loading_ = true;
    openKiss_->setEnabled(false);
    openSatnogs_->setEnabled(false);

    WindowLoadObserver observer(*this);
    LoadRun run{*session_, *this, observer, {}, {}};
    for (const std::filesystem::path& entry : openedFiles_) {
        if (observer.Cancelled())
            break;
        const std::string& path = entry.native();
        if (std::find(loadedInputs_.begin(), loadedInputs_.end(), entry) == loadedInputs_.end())
            loadedInputs_.push_back(entry);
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
