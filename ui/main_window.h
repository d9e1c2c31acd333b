#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "config/limits_file.h"
#include "decoder/limits.h"
#include "decoder/passes.h"
#include "timebase/clock.h"
#include "ui/desktop_notifier.h"
#include "ui/export_commands.h"
#include "ui/file_loader.h"
#include "ui/input_files.h"
#include "ui/live_reception.h"
#include "ui/main_menus.h"
#include "ui/parameter_chart.h"
#include "ui/save_name.h"
#include "ui/status_line.h"
#include "ui/screenshot_command.h"
#include "ui/status_message.h"
#include "ui/telemetry_charts.h"
#include "ui/telemetry_model.h"
#include "ui/window_settings.h"

class QAction;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSettings;
class QSplitter;
class QTabWidget;
class QTimer;

namespace orva {
struct ConfIni;
class TcpKissClient;
}  // namespace orva

namespace orva::ui {

class AlarmBanner;
class ChartPanel;
class FieldGrid;
class FrameLogModel;
class InfoPage;
class LiveStatus;
class MessageLog;
class PassList;
class RecordBrowser;
class RecordHeader;

// The decoder's main window: it wires the parts together (the field grid,
// the record browser, the chart panel, the live status, the frame log and
// the status line) to the telemetry model they show, and to loading, live
// reception and the exports, which do the work. Widgets keep the object
// names automation looks for ("Text1_5", "HScroll1", ...).
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // `storeCapacity`: how many of the newest records the window holds.
    explicit MainWindow(QWidget* parent = nullptr, std::int32_t storeCapacity = RecordStore::kCapacity);
    ~MainWindow() override;

    // Start-up: captions and units on the grid, then the settings. The day's
    // KISS logs go to `dayLogFolder` (ending in "/"); screenshots and exports
    // made before any input go to `pictureFolder` (a prefix of their names).
    // The Info tab shows both.
    void ApplySettings(const ConfIni& conf, const QString& dayLogFolder, const QString& pictureFolder);
    // Both into `dataFolder`, pictures to IMAGE_PATH when conf.ini names one.
    void ApplySettings(const ConfIni& conf, const QString& dataFolder);
    // Value limits from limits.ini: coloured value boxes, limit lines on the
    // chart, and a count after each load. `problems` are the lines skipped.
    void SetLimits(const Limits& limits) { SetLimits(LimitsFile{limits, {}, 0, Status{}}); }
    // The limits read from a file, and what was wrong in it.
    void SetLimits(const LimitsFile& file);
    // Where the window keeps what it remembers between runs (geometry,
    // dialog folders, the chart); not owned, and nothing is kept without
    // it. Call before ApplySettings: conf.ini's CHART_AXIS = TIME wins
    // over a remembered axis.
    void SetSettings(QSettings* settings);
    // Sizes the window to fill `available` (a screen's work area) less its
    // frame, leaving the window manager to place it.
    void PlaceOnScreen(const QRect& available);

    // The records, the record shown, the charted field, the limits and the alarms.
    TelemetryModel& model() { return *model_; }

    // The open commands of the File menu. They return once the files are
    // chosen: a worker reads them, and LoadFinished says when all are in.
    void OpenKissFiles() { loader_->OpenKissFiles(); }
    void OpenSatnogsFiles() { loader_->OpenSatnogsFiles(); }
    // Loads files named on the command line, each with the reader its name
    // suggests, as one run. The paths carry the names' bytes, which need not
    // be UTF-8; the QStringList form is for names that are.
    void OpenAtStart(std::vector<std::filesystem::path> paths) { loader_->OpenAtStart(std::move(paths)); }
    void OpenAtStart(const QStringList& paths);
    // File -> "Fetch from SatNOGS DB...": the dialog, which loads the
    // archive folder once a fetch has ended.
    void OpenFetchDialog();

    // Seams for tests: the file dialog (nothing or no files = cancelled) and
    // whether Shift or the right mouse button is down.
    using OpenDialog = std::function<std::optional<QStringList>(const QString& filter)>;
    void SetOpenDialog(OpenDialog dialog);
    // The same, also told the folder the dialog opens in (empty: the current one).
    void SetOpenDialog(FileLoader::OpenDialog dialog) { loader_->SetOpenDialog(std::move(dialog)); }
    void SetFolderDialog(FileLoader::FolderDialog dialog) { loader_->SetFolderDialog(std::move(dialog)); }
    void SetGroupingKeyQuery(std::function<bool()> query) { groupingKeyDown_ = std::move(query); }
    void SetLauncher(ScreenshotCommand::Launcher launcher) { screenshot_->SetLauncher(std::move(launcher)); }
    using MessageBox = std::function<void(const QString& title, const QString& text)>;
    void SetMessageBox(MessageBox messageBox) { messageBox_ = std::move(messageBox); }
    using ReplaceAnswer = ExportCommands::ReplaceAnswer;
    void SetReplaceQuestion(ExportCommands::ReplaceQuestion question)
    {
        exports_->SetReplaceQuestion(std::move(question));
    }
    // Where exports go when their input's folder will not do (a package's, a read-only one).
    void SetExportFolderRule(ExportFolderRule rule) { exports_->SetFolderRule(std::move(rule)); }
    // For every "Save as…", of the exports and of the screenshot.
    void SetSaveAsDialog(const SaveAsDialog& dialog);
    // For the "Save as…" of the exports of records, which also asks
    // which records: all, those in the chart's view, or the selected pass.
    void SetScopedSaveAsDialog(ScopedSaveAsDialog dialog) { exports_->SetScopedSaveAsDialog(std::move(dialog)); }

    // The "TLM File" menu, the screenshot button and the about window.
    void WriteCsvFile() { exports_->Write(ExportFormatNamed("csv")); }
    void WriteJsonLinesFile() { exports_->Write(ExportFormatNamed("jsonl")); }
    void WriteTableFile() { exports_->Write(ExportFormatNamed("table")); }
    void WriteTlmFile() { exports_->Write(ExportFormatNamed("tlm")); }
    void WriteMagFile() { exports_->Write(ExportFormatNamed("mag")); }
    void SaveScreenshot() { screenshot_->Save(); }
    void ShowAbout();

    const QString& lastInputPath() const { return inputs_.lastPath; }
    QStringList openedFiles() const { return loader_->openedFiles(); }
    const QStringList& readFailures() const { return loader_->readFailures(); }
    const QStringList& filesWithoutFrames() const { return loader_->filesWithoutFrames(); }
    const QString& imagePath() const { return imagePath_; }
    FrameLogModel& frameLog();
    ParameterChart& chart() { return charts_->chart(); }
    RecordBrowser& recordBrowser() { return *recordBrowser_; }
    PassList& passList() { return *passList_; }
    // The Telemetry tab, the chart zoomed to the pass and the browser at its first record.
    void ShowPass(const Pass& pass);
    // The X-Y chart's X field until the operator picks another: Bus Voltage.
    static constexpr int kDefaultXField = 11;

    // Live reception: "TCP client" ticked or cleared, and the state display.
    void SetReceiving(bool ticked) { live_->SetReceiving(ticked); }
    // Ticks "TCP client" and connects, as at start with --connect.
    void StartReceiving() { live_->Start(); }
    void RefreshConnectionState() { live_->RefreshConnectionState(); }
    TcpKissClient& client() { return live_->client(); }
    // The clock that stamps live frames, names the day's log and the
    // screenshots, and times the messages.
    void SetClock(const Clock& clock);
    // Where live alarms go besides the banner: the desktop's notification
    // service unless a test records them instead.
    void SetDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier) { notifier_ = std::move(notifier); }

signals:
    // A whole open command (all its files) has finished: its records are in the model.
    void LoadFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildTelemetryPage();
    void ConnectControls();
    void ConnectParts();
    void ConnectModel();
    // Grid and chart beside each other or one above the other, and the
    // grid's columns, for the room the window has now.
    void ArrangeForRoom();
    // Keeps where the operator put the splitter, for its orientation.
    void RememberSplitter();
    // Once the window manager has told the frame's size: the frame moved
    // and shrunk into the work area where it is not inside.
    void KeepFrameInWorkArea();

    // Window placement from the last run, fitted into `available`; false when there is none.
    bool RestoreGeometry(const QRect& available);
    // Nothing to show: before a load, and before the first settings.
    void ClearRecords();
    // Record n (the model's shown record) in the grid, the header and the browser.
    void ShowRecord(int n);
    // The store's numbers of the records in the chart's view or of the
    // selected pass; nothing for a pass when none is selected.
    std::optional<std::vector<std::int32_t>> RecordsOf(RecordScope scope);
    GridSnapshot GridOnDisplay() const;
    QImage GrabWithoutControls();
    void ShowMessage(const QString& title, const QString& text);
    // Every message for the operator goes through here: into the Messages
    // tab with its time, and onto the status line as the message log rules.
    void Report(const StatusMessage& message);
    void ShowOnStatusLine();

    TelemetryModel* model_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;  // times the messages
    char decimalSeparator_ = '.';
    std::unique_ptr<DesktopNotifier> notifier_;
    InputFiles inputs_;
    QString imagePath_;
    bool placed_ = false;
    bool fitFramePending_ = false;  // the frame is checked against the work area once known
    bool arranged_ = false;  // the splitter has sizes for its orientation
    std::array<QByteArray, 2> splitterStates_;  // below, beside
    WindowSettings settings_;
    std::function<bool()> groupingKeyDown_;
    MessageBox messageBox_;
    QPointer<QWidget> about_;

    // The work
    FileLoader* loader_ = nullptr;
    ExportCommands* exports_ = nullptr;
    ScreenshotCommand* screenshot_ = nullptr;
    LiveReception* live_ = nullptr;
    TelemetryCharts* charts_ = nullptr;

    // The parts
    QWidget* clientArea_ = nullptr;
    LiveStatus* liveStatus_ = nullptr;
    QSplitter* splitter_ = nullptr;  // between the tabs and the chart
    QTabWidget* tabs_ = nullptr;
    FieldGrid* fieldGrid_ = nullptr;
    InfoPage* infoPage_ = nullptr;
    MessageLog* messages_ = nullptr;
    PassList* passList_ = nullptr;
    RecordHeader* recordHeader_ = nullptr;
    ChartPanel* chartPanel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* screenshotButton_ = nullptr;
    StatusLine statusLine_;
    AlarmBanner* alarmBanner_ = nullptr;
    RecordBrowser* recordBrowser_ = nullptr;
    MainMenus menus_;
};

}  // namespace orva::ui
