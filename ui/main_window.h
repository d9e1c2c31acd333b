#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "decoder/decode_sink.h"
#include "decoder/decoder_session.h"
#include "decoder/limits.h"
#include "sources/open_files.h"
#include "timebase/clock.h"
#include "ui/status_message.h"
#include "ui/window_settings.h"

class QAction;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSettings;
class QTabWidget;

namespace orva {
struct ConfIni;
class TcpKissClient;
}

namespace orva::ui {

class ChartPanel;
class ElidingLabel;
class ElidingLineEdit;
class FieldGrid;
class FrameLogModel;
class FrameLogView;
class LiveStatus;
class MessageLog;
class ParameterChart;
class RecordBrowser;
class RecordHeader;
class WindowLoadObserver;

// The decoder's main window: it wires the parts together (the field grid,
// the record browser, the chart panel, the live status, the frame log and
// the status line) and carries out the menu commands. Widgets keep the
// object names automation looks for ("Text1_5", "HScroll1", ...).
class MainWindow final : public QMainWindow, private DecodeSink {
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
    void SetLimits(const Limits& limits, const std::vector<std::string>& problems = {});
    // Where the window keeps what it remembers between runs (geometry,
    // dialog folders, the chart); not owned, and nothing is kept without
    // it. Call before ApplySettings: conf.ini's CHART_AXIS = TIME wins
    // over a remembered axis.
    void SetSettings(QSettings* settings);
    // Sizes the window to fit `available` (a screen's free area) and centres it there.
    void PlaceOnScreen(const QRect& available);

    // Field selection, record browser and grid.
    void SelectField(int k, bool group = false);
    void ShowRecord(int n);
    void ResetGrid();
    // Shows record n in the grid and the browser alike.
    void ShowBrowsedRecord(int n);
    // A record number, or a UTC time (the nearest record), as typed in the go-to box.
    void GoTo(const QString& text);

    // The chart operations; each ends by showing record 1.
    void ChartField(int k);
    void ChartFieldPair(int a, int b);
    void ChartFieldTriple(int a, int b, int c);
    // "B": the chart on display in the other style.
    void ToggleChartStyle();

    // The open commands of the File menu.
    void OpenKissFiles();
    void OpenSatnogsFiles();
    // Loads files named on the command line, each with the reader its name
    // suggests, as one run. The paths carry the names' bytes, which need not
    // be UTF-8; the QStringList form is for names that are.
    void OpenAtStart(std::vector<std::filesystem::path> paths);
    void OpenAtStart(const QStringList& paths);

    // Seams for tests: the file dialog (nothing or no files = cancelled) and
    // whether Shift or the right mouse button is down.
    using OpenDialog = std::function<std::optional<QStringList>(const QString& filter)>;
    void SetOpenDialog(OpenDialog dialog);
    // The same, also told the folder the dialog opens in (empty: the current one).
    using OpenDialogIn = std::function<std::optional<QStringList>(const QString& filter, const QString& folder)>;
    void SetOpenDialog(OpenDialogIn dialog) { openDialog_ = std::move(dialog); }
    void SetGroupingKeyQuery(std::function<bool()> query) { groupingKeyDown_ = std::move(query); }
    // Starts an outside program without waiting; false when it cannot start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    using MessageBox = std::function<void(const QString& title, const QString& text)>;
    void SetMessageBox(MessageBox messageBox) { messageBox_ = std::move(messageBox); }
    // Asked before an export replaces a file this run did not write, and
    // before one without records replaces a file that holds something.
    enum class ReplaceAnswer { Replace, SaveAs, Cancel };
    using ReplaceQuestion = std::function<ReplaceAnswer(const QString& path)>;
    void SetReplaceQuestion(ReplaceQuestion question) { replaceQuestion_ = std::move(question); }
    // The "Save as…" dialog, opened at the proposed name; nothing = cancelled.
    using SaveAsDialog = std::function<std::optional<QString>(const QString& proposed)>;
    void SetSaveAsDialog(SaveAsDialog dialog) { saveAsDialog_ = std::move(dialog); }

    // The "TLM File" menu, the screenshot button and the about window.
    void WriteCsvFile();
    void WriteJsonLinesFile();
    void WriteTlmFile();
    void WriteMagFile();
    void SaveScreenshot();
    void ShowAbout();

    DecoderSession& session() { return *session_; }
    int selectedField() const { return selectedField_; }
    int browserMaximum() const;
    const QString& lastInputPath() const { return lastInputPath_; }
    // The last open command's files, as names to show.
    QStringList openedFiles() const;
    // "<path>: could not be read: <reason>" for every file that failed since start.
    const QStringList& readFailures() const { return readFailures_; }
    const QString& imagePath() const { return imagePath_; }
    bool loading() const { return loading_; }
    FrameLogModel& frameLog() { return *frameLog_; }
    ParameterChart& chart();
    RecordBrowser& recordBrowser() { return *recordBrowser_; }

    // Live reception: "TCP client" ticked or cleared, the state display,
    // and one frame from the KISS server.
    void SetReceiving(bool ticked);
    void RefreshConnectionState();
    void OnLiveFrame(const QByteArray& raw, const QByteArray& unescaped);
    TcpKissClient& client() { return *client_; }
    const QString& dayLogFolder() const { return dataFolder_; }
    // The clock that stamps live frames and names the day's log.
    void SetClock(const Clock& clock) { clock_ = &clock; }

signals:
    // A whole open command (all its files) has finished.
    void LoadFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class WindowLoadObserver;

    void BuildControls();
    void BuildMenus();
    void ConnectControls();
    void LayOut();

    void RunOpenCommand(SourceKind kind, const QString& filter);
    // The files chosen in the open dialog; none when it was cancelled.
    // `dialog` names the dialog whose folder is remembered.
    std::vector<std::filesystem::path> ChooseFiles(const QString& filter, const QString& dialog);
    // After a load: the field remembered from the last run until a load
    // brings records, else field 1.
    int FieldToChartAfterLoad();
    // Window placement from the last run, fitted into `available`; false when there is none.
    bool RestoreGeometry(const QRect& available);
    void SetOpenedFiles(std::vector<std::filesystem::path> paths);
    void LoadList(const std::function<SourceKind(const std::string&)>& readerFor);
    void ResetForOpen();
    // The field the chart shows: its title, and its caption marked in the grid.
    void MarkSelectedField(int k);
    void ShowGroupedChart(int k);
    QString ExportPath(const std::string& suffix, QString& note) const;
    // Where an export of `records` records may go: `path`, another name the
    // operator chose, or nothing when the operator would rather keep the
    // file that is there.
    std::optional<QString> ConfirmExportPath(const QString& path, int records);
    void WriteExport(const std::string& suffix, int records, const std::function<void(std::ostream&)>& produce);
    // False, and the status says so, when there is no record to export.
    bool HasRecordsToWrite();
    void ShowMessage(const QString& title, const QString& text);
    // A message not yet told apart by kind or outcome: reported as a load's.
    void SetStatus(const QString& text);
    // Every message for the operator goes through here: into the Messages
    // tab with its time, and onto the status line as the message log rules.
    void Report(const StatusMessage& message);
    // The status line's message, in the red of errors or the window's text colour.
    void ShowOnStatusLine();
    void OnConnected();
    void ReportRedLimits();
    QString LiveFramesText() const;

    // DecodeSink
    void AppendFrameLog(std::string_view line) override;
    void SetBrowserMaximum(std::int32_t maximum) override;

    std::unique_ptr<DecoderSession> session_;
    Limits limits_;
    char decimalSeparator_ = '.';
    int selectedField_ = 0;
    QString lastInputPath_;
    std::vector<std::filesystem::path> openedFiles_;   // the last open command's files, sorted
    std::vector<std::filesystem::path> loadedInputs_;  // every file read since start: exports never overwrite them
    QStringList readFailures_;
    QString imagePath_;
    QString dataFolder_;
    TcpKissClient* client_ = nullptr;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    bool loading_ = false;
    bool closing_ = false;
    bool placed_ = false;
    bool fileOpened_ = false;  // an open command read files in this run
    QString liveInputPath_;    // the day's log, while it names the exports
    int liveFrames_ = 0;       // beacons on this connection
    std::chrono::system_clock::time_point lastLiveFrame_;
    OpenDialogIn openDialog_;
    WindowSettings settings_;
    std::optional<int> restoredField_;  // charted by the first load
    std::function<bool()> groupingKeyDown_;
    Launcher launcher_;
    MessageBox messageBox_;
    ReplaceQuestion replaceQuestion_;
    SaveAsDialog saveAsDialog_;
    QStringList writtenThisRun_;  // exports this run wrote: replaced without asking
    QPointer<QWidget> about_;

    // The parts
    QWidget* clientArea_ = nullptr;
    LiveStatus* liveStatus_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* page_ = nullptr;  // what scrolls: tabs, record header and chart
    QTabWidget* tabs_ = nullptr;
    FieldGrid* fieldGrid_ = nullptr;
    FrameLogModel* frameLog_ = nullptr;
    FrameLogView* frameLogView_ = nullptr;
    MessageLog* messages_ = nullptr;
    FrameLogView* messageView_ = nullptr;
    RecordHeader* recordHeader_ = nullptr;
    ChartPanel* chartPanel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* screenshotButton_ = nullptr;
    ElidingLineEdit* statusLine_ = nullptr;
    ElidingLabel* dayLogFolderLabel_ = nullptr;   // on the Info tab
    ElidingLabel* pictureFolderLabel_ = nullptr;
    RecordBrowser* recordBrowser_ = nullptr;
    QAction* openKiss_ = nullptr;
    QAction* openSatnogs_ = nullptr;
    QAction* writeCsv_ = nullptr;
    QAction* writeJsonLines_ = nullptr;
    QAction* writeTlm_ = nullptr;
    QAction* writeMag_ = nullptr;
    QAction* aboutAction_ = nullptr;
};

}  // namespace orva::ui
