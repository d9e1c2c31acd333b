#pragma once

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sources/open_files.h"
#include "ui/load_task.h"
#include "ui/status_message.h"

class QProgressBar;
class QWidget;

namespace orva::ui {

class FrameLogModel;
class TelemetryModel;
class WindowSettings;
struct InputFiles;

// The File menu's open commands: choose files, then reset the model's
// records and load the files in sorted order into one sequence of records
// on a worker (LoadTask), with the progress bar and the frame log keeping up.
class FileLoader final : public QObject {
    Q_OBJECT
public:
    // The open dialog: nothing or no files = cancelled. Told the folder it
    // opens in (empty: the current one).
    using OpenDialog = std::function<std::optional<QStringList>(const QString& filter, const QString& folder)>;

    FileLoader(TelemetryModel& model, FrameLogModel& frameLog, QProgressBar& progress, WindowSettings& settings,
               InputFiles& inputs, QWidget* dialogParent);
    // Stops a load still running.
    ~FileLoader() override;

    void OpenKissFiles();
    void OpenSatnogsFiles();
    // A folder's KISS logs and SatNOGS exports, an archive folder say, as
    // one run in the order of the days in their names.
    void OpenFolder();
    // Loads files named on the command line, each with the reader its name
    // suggests, as one run; a folder stands for its *.csv and *.kss files.
    // The paths carry the names' bytes, which need not be UTF-8.
    void OpenAtStart(std::vector<std::filesystem::path> paths);
    void SetOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
    // The folder dialog, told the folder it opens in: empty = cancelled.
    using FolderDialog = std::function<QString(const QString& folder)>;
    void SetFolderDialog(FolderDialog dialog) { folderDialog_ = std::move(dialog); }
    // Our callsign (conf.ini's CALLSIGN), which heard the beacons of our KISS logs.
    void SetOwnStation(std::string callsign) { ownStation_ = std::move(callsign); }
    // Ends a load at its next frame and waits for it: the program is closing.
    void Cancel();
    bool cancelled() const { return cancelled_; }

    bool loading() const { return loading_; }
    // The last open command's files, as names to show.
    QStringList openedFiles() const;
    // "<path>: could not be read: <reason>" for every file that failed since start.
    const QStringList& readFailures() const { return readFailures_; }
    // "<path>: no ORVA-KX frame found" for every file read without a frame since start.
    const QStringList& filesWithoutFrames() const { return filesWithoutFrames_; }

signals:
    // The records are about to be replaced: whatever shows them starts empty.
    void RecordsReset();
    // A file has been read: its records are in the model.
    void FileLoaded();
    // A whole open command (all its files) has finished.
    void LoadFinished();
    void Message(const StatusMessage& message);

private:
    class Observer;

    void RunOpenCommand(SourceKind kind, const QString& filter);
    // `dialog` names the dialog whose folder is remembered.
    std::vector<std::filesystem::path> ChooseFiles(const QString& filter, const QString& dialog);
    void ResetForOpen();
    void SetOpenedFiles(std::vector<std::filesystem::path> paths);
    // Starts reading the opened files on a worker; LoadFinished says when all are in.
    void LoadList(const std::function<SourceKind(const std::string&)>& readerFor);
    void FinishLoad();
    void ReportLeftOut(std::int64_t dropped);

    std::unique_ptr<Observer> observer_;
    LoadTask* task_ = nullptr;  // while loading
    TelemetryModel& model_;
    FrameLogModel& frameLog_;
    QProgressBar& progress_;
    WindowSettings& settings_;
    InputFiles& inputs_;
    QWidget* dialogParent_;
    OpenDialog openDialog_;
    FolderDialog folderDialog_;
    std::string ownStation_;
    std::vector<std::filesystem::path> openedFiles_;  // the last open command's files, sorted
    QStringList readFailures_;
    QStringList filesWithoutFrames_;
    bool loading_ = false;
    bool cancelled_ = false;
};

}  // namespace orva::ui
