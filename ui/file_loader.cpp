#include "ui/file_loader.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QUrl>
#include <QWidget>

#include <algorithm>

#include "decoder/frame_decoder.h"
#include "sources/input_paths.h"
#include "ui/frame_log_model.h"
#include "ui/input_files.h"
#include "ui/telemetry_model.h"
#include "ui/window_settings.h"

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

// Shows a load as it goes: status, progress bar, busy pointer, the frame
// log, and the records after every file. The reading itself runs on a
// worker, so the window stays usable and live frames get through.
class FileLoader::Observer final : public LoadTask::Listener {
public:
    explicit Observer(FileLoader& loader) : loader_(loader) {}

    void FileStarting(const std::string& path) override
    {
        failed_ = false;
        loader_.inputs_.AddRead(path);
        loader_.inputs_.fileOpened = true;
        loader_.inputs_.lastPath = QString::fromStdString(path);
        emit loader_.Message({StatusMessage::Kind::Load, false, loader_.inputs_.lastPath, loader_.inputs_.lastPath});
    }

    void ReadFailed(const Status& failure) override
    {
        const QString message = QString::fromStdString(Describe(failure, "could not be read"));
        loader_.readFailures_ << message;
        failed_ = true;
        emit loader_.Message({StatusMessage::Kind::Load, true, message, QString::fromStdString(failure.subject())});
    }

    void ProgressMaximum(std::int32_t maximum) override
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        loader_.progress_.setMaximum(std::max(1, maximum));
        loader_.progress_.setValue(0);
        loader_.progress_.show();
    }

    void Progress(std::int32_t value) override { loader_.progress_.setValue(value); }

    void Decoded(std::vector<TelemetryRecord>& records, std::vector<std::string>& logLines) override
    {
        for (std::string& line : logLines)
            loader_.frameLog_.Append(std::move(line));
        loader_.frameLog_.Flush();
        recordsSinceFile_ = recordsSinceFile_ || !records.empty();
        loader_.model_.Append(std::move(records), TelemetryModel::Origin::Load);
    }

    void FileFinished(const std::string& path, std::int64_t frames) override
    {
        // A file without a single frame is most likely the wrong file. Its
        // frames may all have become records of other files' beacons.
        if (!failed_ && frames == 0)
            WarnNoFrames(path);
        recordsSinceFile_ = false;
        loader_.frameLog_.Flush();
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        emit loader_.FileLoaded();
        loader_.progress_.hide();
    }

    void Finished() override
    {
        // The last beacons wait for the end of the reading, to meet those
        // of the other stations that heard them.
        if (recordsSinceFile_)
            emit loader_.FileLoaded();
        recordsSinceFile_ = false;
        loader_.FinishLoad();
    }

    void WarnNoFrames(const std::string& path)
    {
        const QString warning = QString::fromStdString(path) + ": no ORVA-KX frame found";
        loader_.frameLog_.Append(warning.toStdString());
        loader_.filesWithoutFrames_ << warning;
        emit loader_.Message({StatusMessage::Kind::Load, true, warning, QString::fromStdString(path)});
    }

private:
    FileLoader& loader_;
    bool failed_ = false;  // the current file could not be read
    bool recordsSinceFile_ = false;  // records came after the last file finished
};

FileLoader::FileLoader(TelemetryModel& model, FrameLogModel& frameLog, QProgressBar& progress, WindowSettings& settings,
                       InputFiles& inputs, QWidget* dialogParent)
    : QObject(dialogParent), observer_(std::make_unique<Observer>(*this)), model_(model), frameLog_(frameLog),
      progress_(progress), settings_(settings), inputs_(inputs), dialogParent_(dialogParent)
{
}

FileLoader::~FileLoader() { delete task_; }

void FileLoader::OpenKissFiles() { RunOpenCommand(SourceKind::Kiss, "KISS Files (*.kss *.KSS);;All Files (*)"); }

void FileLoader::OpenSatnogsFiles() { RunOpenCommand(SourceKind::Satnogs, "Log Files (*.csv *.CSV);;All Files (*)"); }

void FileLoader::OpenFolder()
{
    if (loading_)
        return;
    const QString start = settings_.folder("archive");
    const QString folder = folderDialog_ ? folderDialog_(start)
                                         : QFileDialog::getExistingDirectory(dialogParent_, "Open Folder", start);
    if (folder.isEmpty())
        return;
    settings_.SetFolder("archive", folder);
    OpenAtStart({std::filesystem::path(QFile::encodeName(folder).toStdString())});
}

void FileLoader::ResetForOpen()
{
    model_.Reset();
    frameLog_.Clear();
    emit RecordsReset();
}

std::vector<std::filesystem::path> FileLoader::ChooseFiles(const QString& filter, const QString& dialog)
{
    const QString folder = settings_.folder(dialog);
    std::vector<std::filesystem::path> paths;
    if (openDialog_) {
        paths = NativePaths(openDialog_(filter, folder).value_or(QStringList()));
    } else {
        const QUrl start = folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder);
        for (const QUrl& url : QFileDialog::getOpenFileUrls(dialogParent_, {}, start, filter))
            if (url.isLocalFile())
                paths.push_back(NativePath(url));
    }
    if (!paths.empty())
        settings_.SetFolderOf(dialog, QFile::decodeName(QByteArray::fromStdString(paths.front().native())));
    return paths;
}

void FileLoader::RunOpenCommand(SourceKind kind, const QString& filter)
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

void FileLoader::OpenAtStart(std::vector<std::filesystem::path> paths)
{
    ResetForOpen();
    SetOpenedFiles(std::move(paths));
    LoadList(SourceKindForPath);
}

QStringList FileLoader::openedFiles() const
{
    QStringList names;
    for (const std::filesystem::path& path : openedFiles_)
        names << QFile::decodeName(QByteArray::fromStdString(path.native()));
    return names;
}

void FileLoader::SetOpenedFiles(std::vector<std::filesystem::path> paths)
{
    // By the bytes of the whole name, so daily logs load in date order.
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
    openedFiles_ = std::move(paths);
}

void FileLoader::LoadList(const std::function<SourceKind(const std::string&)>& readerFor)
{
    loading_ = true;
    model_.BeginLoad();
    std::vector<std::string> named;
    for (const std::filesystem::path& entry : openedFiles_)
        named.push_back(entry.native());
    const InputPaths inputs = ExpandInputs(named);
    for (const Status& failure : inputs.failures)
        observer_->ReadFailed(failure);
    for (const std::string& folder : inputs.emptyFolders)
        observer_->WarnNoFrames(folder);
    std::vector<LoadTask::File> files;
    for (const std::string& path : inputs.files)
        files.push_back({path, readerFor(path)});
    task_ = new LoadTask(std::move(files), ownStation_, *observer_, this);
    task_->Start();
}

void FileLoader::Cancel()
{
    cancelled_ = true;
    if (task_)
        task_->Stop();
}

void FileLoader::FinishLoad()
{
    task_->deleteLater();  // it is still delivering this
    task_ = nullptr;
    loading_ = false;
    ReportLeftOut(model_.records().droppedCount());
    emit LoadFinished();
    // Live records that came meanwhile follow the load's.
    model_.EndLoad();
}

void FileLoader::ReportLeftOut(std::int64_t dropped)
{
    if (dropped <= 0)
        return;
    emit Message({StatusMessage::Kind::Load,
                  false,
                  QString("The record store is full (%1 records): the %2 oldest records were left out; "
                          "the window keeps the newest")
                      .arg(model_.records().capacity())
                      .arg(dropped),
                  {}});
}

}  // namespace orva::ui
