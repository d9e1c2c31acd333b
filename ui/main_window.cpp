#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "config/conf_ini.h"
#include "decoder/field_table.h"
#include "decoder/number_text.h"
#include "decoder/record_search.h"
#include "sources/tcp_kiss_client.h"
#include "ui/chart_panel.h"
#include "ui/eliding_label.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/info_window.h"
#include "ui/live_status.h"
#include "ui/message_log.h"
#include "ui/parameter_chart.h"
#include "ui/record_browser.h"
#include "ui/record_header.h"
#include "ui/satellite_picture.h"

namespace orva::ui {
namespace {

bool ShiftOrRightButtonDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)
        || QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), session_(std::make_unique<DecoderSession>()), decimalSeparator_(LocaleDecimalSeparator()),
      groupingKeyDown_(ShiftOrRightButtonDown)
{
    client_ = new TcpKissClient(this);
    client_->setObjectName("Winsock1");
    BuildControls();
    ConnectControls();
    // Live reception charts this field until the operator picks another:
    // the chart says which from the start.
    fieldGrid_->ShowCaptions();
    MarkSelectedField(selectedField_);
    setWindowIcon(QIcon(QPixmap::fromImage(SatellitePicture(QSize(64, 48)))));
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectControls()
{
    connect(fieldGrid_, &FieldGrid::FieldClicked, this,
            [this](int k, bool rightButton) { SelectField(k, rightButton || (groupingKeyDown_ && groupingKeyDown_())); });
    connect(recordBrowser_, &RecordBrowser::Moved, this, &MainWindow::ShowRecord);
    connect(recordBrowser_, &RecordBrowser::GoToRequested, this, &MainWindow::GoTo);
    connect(chartPanel_, &ChartPanel::StyleToggled, this, &MainWindow::ToggleChartStyle);
    connect(chartPanel_, &ChartPanel::AxisChosen, this, [this] {
        chart().SetAxis(session_->store, chartPanel_->timeAxis() ? ParameterChart::Axis::Time : ParameterChart::Axis::Records);
    });
    connect(&chart(), &ParameterChart::RecordClicked, this, &MainWindow::ShowBrowsedRecord);
    connect(openKiss_, &QAction::triggered, this, &MainWindow::OpenKissFiles);
    connect(openSatnogs_, &QAction::triggered, this, &MainWindow::OpenSatnogsFiles);
    connect(writeCsv_, &QAction::triggered, this, &MainWindow::WriteCsvFile);
    connect(writeJsonLines_, &QAction::triggered, this, &MainWindow::WriteJsonLinesFile);
    connect(writeTlm_, &QAction::triggered, this, &MainWindow::WriteTlmFile);
    connect(writeMag_, &QAction::triggered, this, &MainWindow::WriteMagFile);
    connect(screenshotButton_, &QPushButton::clicked, this, &MainWindow::SaveScreenshot);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::ShowAbout);
    connect(liveStatus_->refresh(), &QTimer::timeout, this, &MainWindow::RefreshConnectionState);
    connect(liveStatus_, &LiveStatus::Toggled, this, &MainWindow::SetReceiving);
    connect(client_, &TcpKissClient::FrameReceived, this, &MainWindow::OnLiveFrame);
    connect(client_, &TcpKissClient::Connected, this, &MainWindow::OnConnected);
    connect(client_, &TcpKissClient::ConnectionLost, this, &MainWindow::RefreshConnectionState);
}

void MainWindow::ApplySettings(const ConfIni& conf, const QString& dataFolder)
{
    ApplySettings(conf, dataFolder, conf.imagePath ? QString::fromStdString(*conf.imagePath) : dataFolder);
}

void MainWindow::ApplySettings(const ConfIni& conf, const QString& dayLogFolder, const QString& pictureFolder)
{
    ResetGrid();
    dataFolder_ = dayLogFolder;
    imagePath_ = pictureFolder;
    dayLogFolderLabel_->SetFullText("Day's KISS logs: " + dayLogFolder);
    pictureFolderLabel_->SetFullText("Screenshots and exports with no input file: " + pictureFolder);
    liveStatus_->ShowText(QString::fromStdString(conf.serverCaption));
    client_->SetRemote(QString::fromStdString(conf.server), conf.port);
    client_->SetReconnectSeconds(conf.reconnectSeconds);
    screenshotButton_->setVisible(conf.screenshotButton);
    // CHART_AXIS = TIME is the station's choice and wins; else the axis of the last run.
    const bool timeAxis = conf.chartAxisTime || settings_.timeAxis().value_or(false);
    chartPanel_->SetTimeAxis(timeAxis);
    chart().SetAxis(session_->store, timeAxis ? ParameterChart::Axis::Time : ParameterChart::Axis::Records);
    if (const std::optional<bool> bars = settings_.bars())
        chartPanel_->SetBars(*bars);
    if (const std::optional<int> field = settings_.chartedField(); field && *field > 0 && *field < kFieldCount) {
        restoredField_ = *field;
        SelectField(*field);
    }
    liveStatus_->refresh()->start();
}

void MainWindow::SetSettings(QSettings* settings) { settings_ = WindowSettings(settings); }

int MainWindow::FieldToChartAfterLoad()
{
    const int field = restoredField_.value_or(1);
    // A load that found nothing leaves the remembered field for the next one.
    if (session_->store.recordCount() > 0)
        restoredField_.reset();
    return field;
}

void MainWindow::SetLimits(const Limits& limits, const std::vector<std::string>& problems)
{
    limits_ = limits;
    fieldGrid_->SetLimits(limits_.any() ? &limits_ : nullptr);
    chart().SetLimits(limits_.any() ? &limits_ : nullptr);
    for (const std::string& problem : problems)
        frameLog_->Append(problem + " (line skipped)");
    frameLog_->Flush();
    if (!problems.empty())
        Report({StatusMessage::Kind::Limits, false,
                QString("limits: %1 line%2 skipped, see the Info tab")
                    .arg(problems.size())
                    .arg(problems.size() == 1 ? "" : "s"),
                {}});
}

void MainWindow::ReportRedLimits()
{
    if (!limits_.any())
        return;
    const RecordStore& store = session_->store;
    int red = 0;
    for (int n = 1; n <= store.recordCount(); ++n)
        red += limits_.Worst(store.slot(n)) == LimitLevel::Red;
    Report({StatusMessage::Kind::Limits, false,
            QString("%1 of %2 records are beyond a red limit").arg(red).arg(store.recordCount()), {}});
}

void MainWindow::ResetGrid()
{
    fieldGrid_->ShowCaptions();
    progressBar_->hide();
}

void MainWindow::SelectField(int k, bool group)
{
    if (k < 0 || k >= kFieldCount)
        return;
    MarkSelectedField(k);

    if (k != 0)
        recordBrowser_->SetMaximum(session_->store.recordCount());
    if (browserMaximum() > 0)
        ShowRecord(recordBrowser_->position());

    if (group)
        ShowGroupedChart(k);
    else
        ChartField(k);
}

void MainWindow::MarkSelectedField(int k)
{
    selectedField_ = k;
    const QString unit = fieldGrid_->Unit(k);
    chartPanel_->SetChartTitle(unit.isEmpty() ? fieldGrid_->Caption(k) : fieldGrid_->Caption(k) + " (" + unit + ")");
    fieldGrid_->Select(k);
}

void MainWindow::ShowGroupedChart(int k)
{
    const std::vector<int> group = ChartGroupOf(k);
    if (group.size() == 2)
        ChartFieldPair(group[0], group[1]);
    else if (group.size() == 3)
        ChartFieldTriple(group[0], group[1], group[2]);
    // no group: the chart keeps what it shows
}

int MainWindow::browserMaximum() const { return recordBrowser_->maximum(); }

ParameterChart& MainWindow::chart() { return chartPanel_->chart(); }

void MainWindow::ShowRecord(int n)
{
    // Only records of this load: the store's slots beyond them hold old or no data.
    if (n < 1 || n > session_->store.recordCount() || browserMaximum() <= 0)
        return;
    const TelemetryRecord& record = session_->store.slot(n);
    fieldGrid_->ShowValues(record, decimalSeparator_);
    recordHeader_->Show(record.linkHeader, TimeSpanText(session_->store), record.rxTimestamp);
}

void MainWindow::ShowBrowsedRecord(int n)
{
    recordBrowser_->MoveTo(n);
    ShowRecord(recordBrowser_->position());
}

void MainWindow::GoTo(const QString& text)
{
    const std::int32_t shown = recordBrowser_->position();
    const std::int32_t count = session_->store.recordCount();
    auto report = [this](bool error, const QString& message) {
        Report({StatusMessage::Kind::GoTo, error, message, {}});
    };
    if (const auto n = FindRecord(session_->store, text.toStdString(), shown)) {
        ShowBrowsedRecord(*n);
        report(false, QString("#%1: %2").arg(*n).arg(QString::fromStdString(session_->store.slot(*n).rxTimestamp)));
    } else if (count == 0) {
        report(true, "there are no records to go to");
    } else if (const auto number = RecordNumberIn(text.toStdString())) {
        report(true, QString("%1 is %2 (1-%3)").arg(text, *number < 1 ? "before the first record" : "beyond the last record")
                         .arg(count));
    } else {
        report(true, "\"" + text + "\" is neither a record number nor a time (YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS])");
    }
}

void MainWindow::ChartField(int k)
{
    if (session_->store.recordCount() == 0)
        return;
    chart().ChartField(session_->store, k, fieldGrid_->Caption(k), chartPanel_->bars());
    ShowBrowsedRecord(1);
}

void MainWindow::ChartFieldPair(int a, int b)
{
    chart().ChartGroup(session_->store, {a, b}, {fieldGrid_->Caption(a), fieldGrid_->Caption(b)});
    ShowBrowsedRecord(1);
}

void MainWindow::ChartFieldTriple(int a, int b, int c)
{
    chart().ChartGroup(session_->store, {a, b, c},
                       {fieldGrid_->Caption(a), fieldGrid_->Caption(b), fieldGrid_->Caption(c)});
    ShowBrowsedRecord(1);
}

void MainWindow::ToggleChartStyle()
{
    // The chart on display changes style, group and all; the record shown stays.
    if (session_->store.recordCount() == 0)
        return;
    if (chart().fields().empty())
        ChartField(selectedField_);
    else
        chart().SetBarsStyle(session_->store, chartPanel_->bars());
}

void MainWindow::ShowAbout()
{
    if (!about_) {
        about_ = new InfoWindow(this);
        // Centred on the screen, like the main window when it opens.
        if (QScreen* here = screen()) {
            const QRect available = here->availableGeometry();
            about_->move(available.center() - QPoint(about_->width() / 2, about_->height() / 2));
        }
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void MainWindow::SetStatus(const QString& text) { Report({StatusMessage::Kind::Load, false, text, {}}); }

void MainWindow::Report(const StatusMessage& message)
{
    messages_->Add(message, clock_->Now());
    ShowOnStatusLine();
}

void MainWindow::ShowOnStatusLine()
{
    const StatusMessage* shown = messages_->statusLineMessage();
    if (!shown)
        return;
    QPalette palette = statusLine_->palette();
    const QColor colour =
        shown->error ? ErrorColour(palette.color(QPalette::Base)) : this->palette().color(QPalette::WindowText);
    if (palette.color(QPalette::Text) != colour) {  // not once per live frame
        palette.setColor(QPalette::Text, colour);
        statusLine_->setPalette(palette);
    }
    statusLine_->SetTextShorteningPart(shown->text, shown->path);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && messages_)
        ShowOnStatusLine();  // the red that reads well on the new colours
}

void MainWindow::AppendFrameLog(std::string_view line) { frameLog_->Append(line); }

void MainWindow::SetBrowserMaximum(std::int32_t maximum) { recordBrowser_->SetMaximum(maximum); }

void MainWindow::showEvent(QShowEvent* event)
{
    if (!placed_ && screen() && !RestoreGeometry(screen()->availableGeometry()))
        PlaceOnScreen(screen()->availableGeometry());
    QMainWindow::showEvent(event);
}

bool MainWindow::RestoreGeometry(const QRect& available)
{
    const QByteArray saved = settings_.geometry();
    if (saved.isEmpty() || !restoreGeometry(saved))
        return false;
    if (!isMaximized() && !isFullScreen()) {
        const QRect frame = frameGeometry();
        const QRect fitted = FitInto(frame, available);
        if (fitted != frame) {
            resize(size() - (frame.size() - fitted.size()));
            move(fitted.topLeft());
        }
    }
    placed_ = true;
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ends the program at once, even in the middle of a load: the load
    // sees the flag at its next frame and returns.
    closing_ = true;
    if (placed_)
        settings_.SetGeometry(saveGeometry());
    if (settings_.active()) {
        settings_.SetChart(selectedField_, chartPanel_->bars(), chartPanel_->timeAxis());
        settings_.Sync();
    }
    event->accept();
    QApplication::quit();
}

}  // namespace orva::ui
