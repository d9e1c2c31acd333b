#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "decoder/decode_sink.h"
#include "decoder/decoder_session.h"
#include "sources/open_files.h"
#include "timebase/clock.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;

namespace orva {
struct ConfIni;
class TcpKissClient;
}

namespace orva::ui {

class FrameLogModel;
class ParameterChart;
class FrameLogView;
class WindowLoadObserver;

// The decoder's main window: the 64-field grid, the record browser, the
// chart area, the frame log and the menus. Control names are the object
// names tests look for ("Text1_5", "HScroll1", ...).
class MainWindow final : public QMainWindow, private DecodeSink {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: captions and units on the grid, then the settings.
    // `dataFolder` (ending in "/") takes screenshots unless conf.ini names
    // another folder, and the day's KISS logs.
    void FormLoad(const ConfIni& conf, const QString& dataFolder);

    // Field selection, record browser and grid.
    void Option1_Click(int k);
    void HScroll1_Change();
    void ShowRecord(int n);
    void InitFieldCatalogue();

    // The chart operations; each ends by showing record 1.
    void ChartField(int k);
    void ChartFieldPair(int a, int b);
    void ChartFieldTriple(int a, int b, int c);

    // The open commands of the File menu.
    void MnuOpenKISSFile_Click();
    void MnuOpenServerLog_Click();
    // Loads files named on the command line, each with the reader its name
    // suggests, as one run.
    void OpenAtStart(const QStringList& paths);

    // Seams for tests: the file dialog (nothing = cancelled) and whether
    // Shift or the right mouse button is down.
    using OpenDialog = std::function<std::optional<QStringList>(const QString& filter)>;
    void SetOpenDialog(OpenDialog dialog) { openDialog_ = std::move(dialog); }
    void SetGroupingKeyQuery(std::function<bool()> query) { groupingKeyDown_ = std::move(query); }
    // Starts an outside program without waiting; false when it cannot start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    using MessageBox = std::function<void(const QString& title, const QString& text)>;
    void SetMessageBox(MessageBox messageBox) { messageBox_ = std::move(messageBox); }

    // The "TLM File" menu, the screenshot button and the about window.
    void WriteCSVFile_Click();
    void WriteTLMFile_Click();
    void MnuWriteMagFile_Click();
    void Command1_Click();
    void MnuInfo_Click();

    DecoderSession& session() { return *session_; }
    int selectedField() const { return selectedField_; }
    int browserMaximum() const { return browserMaximum_; }
    const QString& lastInputPath() const { return lastInputPath_; }
    const QStringList& list3() const { return list3_; }
    const QString& imagePath() const { return imagePath_; }
    bool loading() const { return loading_; }
    FrameLogModel& frameLog() { return *frameLog_; }
    ParameterChart& chart() { return *mschart1_; }

    // Winsock_State: the text of a connection state; paints the lamp.
    QString Winsock_State(int state);

    // Live reception: "TCP client" ticked or cleared, the one-second state
    // display, and one frame from the KISS server.
    void Check5_Click(bool ticked);
    void Timer1_Timer();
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

private:
    friend class WindowLoadObserver;

    void BuildControls();
    void BuildGrid(QWidget* page);
    void BuildMenus();
    void FitOptionCaptions();
    void ConnectControls();

    void RunOpenCommand(SourceKind kind, const QString& filter);
    void LoadList(const std::function<SourceKind(const std::string&)>& readerFor);
    void ResetForOpen();
    void SetBrowserRange(int maximum);
    void ShowGroupedChart(int k);
    void SetLamp(int red, int green, int blue);
    QString ExportPath(const std::string& suffix, QString& note) const;
    void WriteExport(const std::string& suffix, const std::function<void(std::ostream&)>& produce);
    void ShowMessage(const QString& title, const QString& text);

    // DecodeSink
    void AppendFrameLog(std::string_view line) override;
    void SetBrowserMaximum(std::int32_t maximum) override;

    std::unique_ptr<DecoderSession> session_;
    FrameLogModel* frameLog_ = nullptr;
    char decimalSeparator_ = '.';
    int selectedField_ = 0;
    int browserMaximum_ = 32767;
    QString lastInputPath_;
    QStringList list3_;
    QStringList loadedInputs_;  // every file read since start: exports never overwrite them
    QString imagePath_;
    QString dataFolder_;
    TcpKissClient* client_ = nullptr;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    bool loading_ = false;
    bool closing_ = false;
    OpenDialog openDialog_;
    std::function<bool()> groupingKeyDown_;
    Launcher launcher_;
    MessageBox messageBox_;
    QPointer<QWidget> info_;

    // Controls
    QCheckBox* check5_ = nullptr;
    QWidget* shape10_ = nullptr;
    QLabel* label2_ = nullptr;
    QTabWidget* sstab1_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QGroupBox* frame1_ = nullptr;
    ParameterChart* mschart1_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QPushButton* command1_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QScrollBar* hscroll1_ = nullptr;
    FrameLogView* text5_ = nullptr;
    QTimer* timer1_ = nullptr;
    QButtonGroup* option1Group_ = nullptr;
    QRadioButton* option1_[64] = {};
    QLineEdit* text1_[64] = {};
    QLabel* label1_[64] = {};
    QAction* openKiss_ = nullptr;
    QAction* openSatnogs_ = nullptr;
    QAction* writeCsv_ = nullptr;
    QAction* writeTlm_ = nullptr;
    QAction* writeMag_ = nullptr;
    QAction* infoAction_ = nullptr;
};

}  // namespace orva::ui
