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
#include "decoder/alarm_watch.h"
#include "decoder/record_store.h"
#include "decoder/limits.h"
#include "decoder/passes.h"
#include "timebase/clock.h"
#include "ui/desktop_notifier.h"
#include "ui/export_commands.h"
#include "ui/file_loader.h"
#include "ui/input_files.h"
#include "ui/live_reception.h"
#include "ui/parameter_chart.h"
#include "ui/save_name.h"
#include "ui/screenshot_command.h"
#include "ui/status_message.h"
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
class ElidingLabel;
class ElidingLineEdit;
class FieldGrid;
class FrameLogModel;
class FrameLogView;
class LimitCounts;
class LiveStatus;
class MessageLog;
class PassList;
class RecordBrowser;
class RecordHeader;

// The decoder's main window: it wires the parts together (the field grid,
// the record browser, the chart panel, the live status, the frame log and
// the status line) to loading, live reception and the exports, which do
// the work. Widgets keep the object names automation looks for
// ("Text1_5", "HScroll1", ...).
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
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

    // Field selection, record browser and grid.
    void SelectField(int k, bool group = false);
    void ShowRecord(int n);
    void ResetGrid();
    // Shows record n in the grid and the browser alike.
    void ShowBrowsedRecord(int n);
    // A record number, or a UTC time (the nearest record), as typed in the go-to box.
    void GoTo(const QString& text);
    // F8 and Shift+F8: the browser to the next (+1) or previous (-1) record
    // beyond a yellow or red limit; at either end it stays and says so.
    void GoToRecordBeyondLimit(int direction);

    // The chart operations; none of them moves the record browser. A chart
    // of what is charted already may keep the operator's zoom.
    void ChartField(int k, ParameterChart::View view = ParameterChart::View::ShowAll);
    // Two or three fields together.
    void ChartGroup(const std::vector<int>& fields, ParameterChart::View view = ParameterChart::View::ShowAll);
    // "B": the chart on display in the other style.
    void ToggleChartStyle();

    // The open commands of the File menu.
    void OpenKissFiles() { loader_->OpenKissFiles(); }
    void OpenSatnogsFiles() { loader_->OpenSatnogsFiles(); }
    // Loads files named on the command line, each with the reader its name
    // suggests, as one run. The paths carry the names' bytes, which need not
    // be UTF-8; the QStringList form is for names that are.
    void OpenAtStart(std::vector<std::filesystem::path> paths) { loader_->OpenAtStart(std::move(paths)); }
    void OpenAtStart(const QStringList& paths);

    // Seams for tests: the file dialog (nothing or no files = cancelled) and
    // whether Shift or the right mouse button is down.
    using OpenDialog = std::function<std::optional<QStringList>(const QString& filter)>;
    void SetOpenDialog(OpenDialog dialog);
    // The same, also told the folder the dialog opens in (empty: the current one).
    void SetOpenDialog(FileLoader::OpenDialog dialog) { loader_->SetOpenDialog(std::move(dialog)); }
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

    RecordStore& store() { return *store_; }
    int selectedField() const { return selectedField_; }
    int browserMaximum() const;
    const QString& lastInputPath() const { return inputs_.lastPath; }
    QStringList openedFiles() const { return loader_->openedFiles(); }
    const QStringList& readFailures() const { return loader_->readFailures(); }
    const QStringList& filesWithoutFrames() const { return loader_->filesWithoutFrames(); }
    const QString& imagePath() const { return imagePath_; }
    FrameLogModel& frameLog() { return *frameLog_; }
    ParameterChart& chart();
    RecordBrowser& recordBrowser() { return *recordBrowser_; }
    PassList& passList() { return *passList_; }
    // The Telemetry tab, the chart zoomed to the pass and the browser at its first record.
    void ShowPass(const Pass& pass);
    // In X-Y: the chart of the X field against the charted field (or
    // group), of the records in the chart's view.
    void ShowXyChart();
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
    // A whole open command (all its files) has finished.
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
    QWidget* BuildInfoPage();
    QWidget* BuildMessagesPage();
    void BuildMenus();
    void ConnectControls();
    void ConnectParts();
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
    // Before a load: nothing to show.
    void ClearRecords();
    // After a file of a load: record 1 on display, the chart of the
    // operator's field or group (field 1 the first time) over the new records.
    void ShowLoadedRecords();
    // After a live frame: the browser follows the newest record or stays
    // with the one shown, which moves down as old records leave.
    void FollowStore();
    // The chart on display again, over the store's records now.
    void ChartAgain();
    // The field the chart shows: its title, and its caption marked in the grid.
    void MarkSelectedField(int k);
    void ShowGroupedChart(int k);
    GridSnapshot GridOnDisplay() const;
    // The store's numbers of the records in the chart's view or of the
    // selected pass; nothing for a pass when none is selected.
    std::optional<std::vector<std::int32_t>> RecordsOf(RecordScope scope);
    QImage GrabWithoutControls();
    void ShowMessage(const QString& title, const QString& text);
    // Every message for the operator goes through here: into the Messages
    // tab with its time, and onto the status line as the message log rules.
    void Report(const StatusMessage& message);
    // The status line's message, in the red of errors or the window's text colour.
    void ShowOnStatusLine();
    void ReportRedLimits();
    // Every field NORMAL again: after a load replaced the records or the limits changed.
    void RestartAlarmWatch();
    void RaiseAlarm(const AlarmEvent& event);
    // The Info tab's counts beyond the limits, now or (for live frames) within a second.
    void CountBeyondLimits();
    void CountBeyondLimitsSoon();

    std::unique_ptr<RecordStore> store_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;  // times the messages
    Limits limits_;
    char decimalSeparator_ = '.';
    int selectedField_ = 0;
    // The field a load charts: the operator's (or the last run's) once there is one.
    std::optional<int> chosenField_;
    std::unique_ptr<DesktopNotifier> notifier_;
    bool xyFollowsNewest_ = false;  // the X-Y chart holds the newest record: live ones join it
    int shownCount_ = 0;  // records the browser knew of when it last followed the store
    std::int64_t shownDropped_ = 0;  // records the store had let go by then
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

    // The parts
    QWidget* clientArea_ = nullptr;
    LiveStatus* liveStatus_ = nullptr;
    QSplitter* splitter_ = nullptr;  // between the tabs and the chart
    QScrollArea* scrollArea_ = nullptr;  // the grid, where it needs more room than it has
    QTabWidget* tabs_ = nullptr;
    FieldGrid* fieldGrid_ = nullptr;
    FrameLogModel* frameLog_ = nullptr;
    FrameLogView* frameLogView_ = nullptr;
    MessageLog* messages_ = nullptr;
    PassList* passList_ = nullptr;
    FrameLogView* messageView_ = nullptr;
    RecordHeader* recordHeader_ = nullptr;
    ChartPanel* chartPanel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* screenshotButton_ = nullptr;
    ElidingLineEdit* statusLine_ = nullptr;
    ElidingLineEdit* standingError_ = nullptr;  // beside the status line while an error stands
    AlarmBanner* alarmBanner_ = nullptr;
    LimitCounts* limitCounts_ = nullptr;  // on the Info tab
    QTimer* countsTimer_ = nullptr;  // holds back recounts while frames come
    ElidingLabel* dayLogFolderLabel_ = nullptr;  // on the Info tab
    ElidingLabel* pictureFolderLabel_ = nullptr;
    RecordBrowser* recordBrowser_ = nullptr;
    QAction* openKiss_ = nullptr;
    QAction* openSatnogs_ = nullptr;
    QAction* saveScreenshotAs_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* nextBeyondLimit_ = nullptr;
    QAction* previousBeyondLimit_ = nullptr;
};

}  // namespace orva::ui
