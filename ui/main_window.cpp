#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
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
#include "ui/alarm_banner.h"
#include "ui/chart_panel.h"
#include "ui/eliding_label.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/info_window.h"
#include "ui/limit_counts.h"
#include "ui/live_status.h"
#include "ui/message_log.h"
#include "ui/parameter_chart.h"
#include "ui/pass_list.h"
#include "ui/record_browser.h"
#include "ui/record_header.h"
#include "ui/satellite_picture.h"
#include "ui/xy_chart.h"

namespace orva::ui {
namespace {

bool ShiftOrRightButtonDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)
        || QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), store_(std::make_unique<RecordStore>()), decimalSeparator_(LocaleDecimalSeparator()),
      notifier_(MakeSessionBusNotifier()), groupingKeyDown_(ShiftOrRightButtonDown)
{
    BuildControls();
    loader_ = new FileLoader(*store_, *frameLog_, *progressBar_, settings_, inputs_, this);
    exports_ = new ExportCommands(
        *store_, inputs_, settings_, decimalSeparator_, [this] { return GridOnDisplay(); }, this);
    screenshot_ = new ScreenshotCommand(
        inputs_, settings_, [this] { return GrabWithoutControls(); }, this);
    live_ = new LiveReception(*store_, *frameLog_, *liveStatus_, inputs_, this);
    ConnectControls();
    ConnectParts();
    // Live reception charts this field until the operator picks another:
    // the chart says which from the start.
    fieldGrid_->ShowCaptions();
    QStringList captions;
    for (int k = 0; k < kFieldCount; ++k)
        captions << fieldGrid_->Caption(k);
    chartPanel_->SetXFieldCaptions(captions);
    chartPanel_->SetXField(kDefaultXField);
    MarkSelectedField(selectedField_);
    setWindowIcon(QIcon(QPixmap::fromImage(SatellitePicture(QSize(64, 48)))));
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectControls()
{
    connect(fieldGrid_, &FieldGrid::FieldClicked, this, [this](int k, bool rightButton) {
        SelectField(k, rightButton || (groupingKeyDown_ && groupingKeyDown_()));
    });
    connect(recordBrowser_, &RecordBrowser::Moved, this, &MainWindow::ShowRecord);
    connect(recordBrowser_, &RecordBrowser::GoToRequested, this, &MainWindow::GoTo);
    connect(chartPanel_, &ChartPanel::StyleToggled, this, &MainWindow::ToggleChartStyle);
    connect(chartPanel_, &ChartPanel::AxisChosen, this, [this] {
        if (chartPanel_->xyMode())
            ShowXyChart();  // of the records in the chart's view
        else
            chart().SetAxis(*store_,
                            chartPanel_->timeAxis() ? ParameterChart::Axis::Time : ParameterChart::Axis::Records);
    });
    connect(chartPanel_, &ChartPanel::XFieldChosen, this, &MainWindow::ShowXyChart);
    connect(&chartPanel_->xyChart(), &XyChart::RecordClicked, this, &MainWindow::ShowBrowsedRecord);
    connect(&chart(), &ParameterChart::RecordClicked, this, &MainWindow::ShowBrowsedRecord);
    connect(passList_, &PassList::PassChosen, this, &MainWindow::ShowPass);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::ShowAbout);
    connect(nextBeyondLimit_, &QAction::triggered, this, [this] { GoToRecordBeyondLimit(+1); });
    connect(previousBeyondLimit_, &QAction::triggered, this, [this] { GoToRecordBeyondLimit(-1); });
    countsTimer_ = new QTimer(this);
    countsTimer_->setSingleShot(true);
    countsTimer_->setInterval(std::chrono::seconds(1));
    connect(countsTimer_, &QTimer::timeout, this, &MainWindow::CountBeyondLimits);
}

void MainWindow::ConnectParts()
{
    connect(openKiss_, &QAction::triggered, loader_, &FileLoader::OpenKissFiles);
    connect(openSatnogs_, &QAction::triggered, loader_, &FileLoader::OpenSatnogsFiles);
    connect(loader_, &FileLoader::RecordsReset, this, &MainWindow::ClearRecords);
    connect(loader_, &FileLoader::RecordsAdded, this, [this] { recordBrowser_->SetMaximum(store_->recordCount()); });
    connect(loader_, &FileLoader::FileLoaded, this, &MainWindow::ShowLoadedRecords);
    connect(loader_, &FileLoader::LoadFinished, this, [this] {
        openKiss_->setEnabled(true);
        openSatnogs_->setEnabled(true);
        ReportRedLimits();
        passList_->Update();
        CountBeyondLimits();
    });
    connect(loader_, &FileLoader::LoadFinished, this, &MainWindow::LoadFinished);
    connect(loader_, &FileLoader::Message, this, &MainWindow::Report);

    connect(exports_, &ExportCommands::Message, this, &MainWindow::Report);
    exports_->SetRecordsOf([this](RecordScope scope) { return RecordsOf(scope); });

    connect(screenshotButton_, &QPushButton::clicked, screenshot_, &ScreenshotCommand::Save);
    connect(saveScreenshotAs_, &QAction::triggered, screenshot_, &ScreenshotCommand::SaveAs);
    connect(screenshot_, &ScreenshotCommand::Message, this, &MainWindow::Report);

    connect(live_, &LiveReception::RecordsChanged, this, &MainWindow::FollowStore);
    connect(live_, &LiveReception::Message, this, &MainWindow::Report);
    connect(live_, &LiveReception::AlarmRaised, this, &MainWindow::RaiseAlarm);
}

void MainWindow::ApplySettings(const ConfIni& conf, const QString& dataFolder)
{
    ApplySettings(conf, dataFolder, conf.imagePath ? QString::fromStdString(*conf.imagePath) : dataFolder);
}

void MainWindow::ApplySettings(const ConfIni& conf, const QString& dayLogFolder, const QString& pictureFolder)
{
    ResetGrid();
    imagePath_ = pictureFolder;
    exports_->SetPictureFolder(pictureFolder);
    screenshot_->SetPictureFolder(pictureFolder);
    dayLogFolderLabel_->SetFullText("Day's KISS logs: " + dayLogFolder);
    pictureFolderLabel_->SetFullText("Screenshots and exports with no input file: " + pictureFolder);
    liveStatus_->ShowText(QString::fromStdString(conf.serverCaption));
    live_->Configure(conf, dayLogFolder);
    screenshotButton_->setVisible(conf.screenshotButton);
    saveScreenshotAs_->setVisible(conf.screenshotButton);
    // CHART_AXIS = TIME is the station's choice and wins; else the axis of the last run.
    const bool timeAxis = conf.chartAxisTime || settings_.timeAxis().value_or(false);
    chartPanel_->SetTimeAxis(timeAxis);
    chart().SetAxis(*store_, timeAxis ? ParameterChart::Axis::Time : ParameterChart::Axis::Records);
    if (const std::optional<bool> bars = settings_.bars())
        chartPanel_->SetBars(*bars);
    if (const std::optional<int> field = settings_.chartedField(); field && *field > 0 && *field < kFieldCount)
        SelectField(*field);  // and the first load charts it
    liveStatus_->refresh()->start();
}

void MainWindow::SetSettings(QSettings* settings)
{
    settings_ = WindowSettings(settings);
    splitterStates_ = {settings_.splitterState(false), settings_.splitterState(true)};
    arranged_ = false;  // the next arrangement takes the remembered splitter
}

void MainWindow::OpenAtStart(const QStringList& paths)
{
    std::vector<std::filesystem::path> native;
    for (const QString& path : paths)
        native.emplace_back(QFile::encodeName(path).toStdString());
    OpenAtStart(std::move(native));
}

void MainWindow::SetOpenDialog(OpenDialog dialog)
{
    SetOpenDialog([dialog = std::move(dialog)](const QString& filter, const QString&) { return dialog(filter); });
}

void MainWindow::SetSaveAsDialog(const SaveAsDialog& dialog)
{
    exports_->SetSaveAsDialog(dialog);
    screenshot_->SetSaveAsDialog(dialog);
}

void MainWindow::SetClock(const Clock& clock)
{
    clock_ = &clock;
    live_->SetClock(clock);
    screenshot_->SetClock(clock);
}

void MainWindow::ClearRecords()
{
    RestartAlarmWatch();
    shownCount_ = 0;
    shownDropped_ = 0;
    openKiss_->setEnabled(false);
    openSatnogs_->setEnabled(false);
    ResetGrid();
    fieldGrid_->ClearValues();
    recordBrowser_->SetMaximum(0);
}

void MainWindow::ShowLoadedRecords()
{
    const RecordStore& store = *store_;
    recordBrowser_->SetMaximum(store.recordCount());
    ShowBrowsedRecord(1);
    shownCount_ = store.recordCount();
    shownDropped_ = store.droppedCount();
    // The operator's chart, group and all, over the new records.
    const std::vector<int> group = chart().fields();
    const int field = chosenField_.value_or(1);
    MarkSelectedField(field);
    // The zoom too, where the new records still reach it.
    if (group.size() > 1)
        ChartGroup(group, ParameterChart::View::Keep);
    else
        ChartField(field, ParameterChart::View::Keep);
    chosenField_ = field;
}

void MainWindow::FollowStore()
{
    const RecordStore& store = *store_;
    // Where the operator stood, in the numbers the store has now.
    const std::int64_t left = store.droppedCount() - shownDropped_;
    const bool following = recordBrowser_->position() >= shownCount_;
    const int kept = static_cast<int>(std::max<std::int64_t>(0, shownCount_ - left));
    const int stayed = static_cast<int>(std::max<std::int64_t>(1, recordBrowser_->position() - left));
    shownCount_ = store.recordCount();
    shownDropped_ = store.droppedCount();

    recordBrowser_->SetMaximum(store.recordCount());
    if (!chart().Extend(store, static_cast<int>(left)))
        ChartField(selectedField_);
    ShowBrowsedRecord(following ? store.recordCount() : stayed);
    passList_->MarkStale();
    CountBeyondLimitsSoon();
    if (chartPanel_->xyMode()) {
        // An X-Y chart of the newest records takes the new ones as they come.
        XyChart& xy = chartPanel_->xyChart();
        xy.DropFront(left);
        for (int n = kept + 1; xyFollowsNewest_ && n <= store.recordCount(); ++n)
            xy.Append(store, n);
    }
}

void MainWindow::ShowPass(const Pass& pass)
{
    tabs_->setCurrentIndex(0);  // where the chart is
    chart().ShowRecords(static_cast<int>(pass.firstRecord), static_cast<int>(pass.lastRecord));
    ShowBrowsedRecord(static_cast<int>(pass.firstRecord));
    if (chartPanel_->xyMode())
        ShowXyChart();  // of the pass
}

void MainWindow::ShowXyChart()
{
    if (!chartPanel_->xyMode())
        return;
    const RecordStore& store = *store_;
    const std::vector<std::int32_t> records = chart().RecordsInView();
    std::vector<int> yFields = chart().fields();
    if (yFields.empty())
        yFields = {selectedField_};
    QStringList yCaptions;
    for (const int k : yFields)
        yCaptions << fieldGrid_->Caption(k);
    const int xField = chartPanel_->xField();
    chartPanel_->xyChart().Show(store, records, xField, yFields, fieldGrid_->Caption(xField), yCaptions);
    xyFollowsNewest_ = !records.empty() && records.back() == store.recordCount();
}

void MainWindow::SetLimits(const LimitsFile& file)
{
    limits_ = file.limits;
    fieldGrid_->SetLimits(limits_.any() ? &limits_ : nullptr);
    chart().SetLimits(limits_.any() ? &limits_ : nullptr);
    passList_->SetLimits(limits_.any() ? &limits_ : nullptr);
    chartPanel_->xyChart().SetLimits(limits_.any() ? &limits_ : nullptr);
    passList_->Update();
    RestartAlarmWatch();
    nextBeyondLimit_->setEnabled(limits_.any());
    previousBeyondLimit_->setEnabled(limits_.any());
    CountBeyondLimits();
    for (const std::string& problem : file.problems)
        frameLog_->Append(problem + " (line skipped)");
    frameLog_->Flush();
    // Only the first few problems are told; the count is of every line.
    const std::size_t skipped = std::max(file.skippedLines, file.problems.size());
    if (skipped > 0)
        Report({StatusMessage::Kind::Limits,
                false,
                QString("limits: %1 line%2 skipped, see the Info tab").arg(skipped).arg(skipped == 1 ? "" : "s"),
                {}});
}

void MainWindow::ReportRedLimits()
{
    if (!limits_.any())
        return;
    const RecordStore& store = *store_;
    int red = 0;
    for (int n = 1; n <= store.recordCount(); ++n)
        red += limits_.Worst(store.slot(n)) == LimitLevel::Red;
    Report({StatusMessage::Kind::Limits,
            false,
            QString("%1 of %2 records are beyond a red limit").arg(red).arg(store.recordCount()),
            {}});
}

void MainWindow::RestartAlarmWatch()
{
    // The station watches live records only; each crossing from here on.
    live_->WatchLimits(limits_);
}

void MainWindow::RaiseAlarm(const AlarmEvent& event)
{
    Report({StatusMessage::Kind::Alarm, false, QString::fromStdString(event.text), {}});
    // A return to normal is news, not a reason to call the operator.
    if (event.state == AlarmState::Normal)
        return;
    alarmBanner_->Raise(event);
    if (notifier_)
        notifier_->Notify(event);
}

void MainWindow::CountBeyondLimits()
{
    countsTimer_->stop();
    limitCounts_->Update(*store_, limits_, [this](int k) { return fieldGrid_->Caption(k); });
}

void MainWindow::CountBeyondLimitsSoon()
{
    if (limits_.any() && !countsTimer_->isActive())
        countsTimer_->start();
}

void MainWindow::GoToRecordBeyondLimit(int direction)
{
    if (!limits_.any())
        return;
    const RecordStore& store = *store_;
    const int from = recordBrowser_->position();
    for (int n = from + direction; n >= 1 && n <= store.recordCount(); n += direction)
        if (limits_.Worst(store.slot(n)) != LimitLevel::Within) {
            ShowBrowsedRecord(n);
            return;
        }
    Report({StatusMessage::Kind::GoTo,
            false,
            QString(direction > 0 ? "no record beyond a limit after record %1"
                                  : "no record beyond a limit before record %1")
                .arg(from),
            {}});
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
    chosenField_ = k;
    MarkSelectedField(k);

    if (k != 0)
        recordBrowser_->SetMaximum(store_->recordCount());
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
    if (group.size() > 1)
        ChartGroup(group);
    // no group: the chart keeps what it shows
}

int MainWindow::browserMaximum() const { return recordBrowser_->maximum(); }

ParameterChart& MainWindow::chart() { return chartPanel_->chart(); }

void MainWindow::ShowRecord(int n)
{
    // Only records of this load: the store's slots beyond them hold old or no data.
    if (n < 1 || n > store_->recordCount() || browserMaximum() <= 0)
        return;
    const TelemetryRecord& record = store_->slot(n);
    fieldGrid_->ShowValues(record, decimalSeparator_);
    recordHeader_->Show(record.linkHeader, TimeSpanText(*store_), record.rxTimestamp);
}

void MainWindow::ShowBrowsedRecord(int n)
{
    recordBrowser_->MoveTo(n);
    ShowRecord(recordBrowser_->position());
}

void MainWindow::GoTo(const QString& text)
{
    const std::int32_t shown = recordBrowser_->position();
    const std::int32_t count = store_->recordCount();
    const auto say = [this](bool error, const QString& message) {
        Report({StatusMessage::Kind::GoTo, error, message, {}});
    };
    if (const auto n = FindRecord(*store_, text.toStdString(), shown)) {
        ShowBrowsedRecord(*n);
        say(false, QString("#%1: %2").arg(*n).arg(QString::fromStdString(store_->slot(*n).rxTimestamp)));
    } else if (count == 0) {
        say(true, "there are no records to go to");
    } else if (const auto number = RecordNumberIn(text.toStdString())) {
        say(true,
            QString("%1 is %2 (1-%3)")
                .arg(text, *number < 1 ? "before the first record" : "beyond the last record")
                .arg(count));
    } else {
        say(true, "\"" + text + "\" is neither a record number nor a time (YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS])");
    }
}

void MainWindow::ChartField(int k, ParameterChart::View view)
{
    if (store_->recordCount() == 0)
        return;
    chart().ChartField(*store_, k, fieldGrid_->Caption(k), chartPanel_->bars(), view);
    ShowXyChart();
}

void MainWindow::ChartGroup(const std::vector<int>& fields, ParameterChart::View view)
{
    QStringList captions;
    for (const int k : fields)
        captions << fieldGrid_->Caption(k);
    chart().ChartGroup(*store_, fields, captions, view);
    ShowXyChart();
}

void MainWindow::ToggleChartStyle()
{
    // The chart on display changes style, group and all; the record shown stays.
    if (store_->recordCount() == 0)
        return;
    if (chart().fields().empty())
        ChartField(selectedField_);
    else
        chart().SetBarsStyle(*store_, chartPanel_->bars());
}

void MainWindow::ShowAbout()
{
    if (!about_) {
        about_ = new InfoWindow(this);
        about_->adjustSize();  // its layout's size, before it is centred by it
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

std::optional<std::vector<std::int32_t>> MainWindow::RecordsOf(RecordScope scope)
{
    if (scope == RecordScope::InView)
        return chart().RecordsInView();
    const std::optional<Pass> pass = passList_->selectedPass();
    if (scope != RecordScope::Pass || !pass)
        return std::nullopt;
    std::vector<std::int32_t> numbers;
    for (auto n = pass->firstRecord; n <= pass->lastRecord; ++n)
        numbers.push_back(static_cast<std::int32_t>(n));
    return numbers;
}

GridSnapshot MainWindow::GridOnDisplay() const
{
    GridSnapshot grid;
    grid.timeSpan = recordHeader_->timeSpan().toStdString();
    grid.texts = fieldGrid_->ValueTexts();
    return grid;
}

QImage MainWindow::GrabWithoutControls()
{
    // Neither button belongs in the picture.
    chartPanel_->ShowControls(false);
    screenshotButton_->hide();
    QApplication::processEvents();
    const QImage picture = clientArea_->grab().toImage();
    chartPanel_->ShowControls(true);
    screenshotButton_->show();
    return picture;
}

void MainWindow::ShowMessage(const QString& title, const QString& text)
{
    if (messageBox_)
        messageBox_(title, text);
    else
        QMessageBox::information(this, title, text);
}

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
    const QColor colour = shown->error ? ErrorColour(palette.color(QPalette::Base))
                                       : this->palette().color(QPalette::WindowText);
    if (palette.color(QPalette::Text) != colour) {  // not once per live frame
        palette.setColor(QPalette::Text, colour);
        statusLine_->setPalette(palette);
    }
    statusLine_->SetTextShorteningPart(shown->text, shown->path);
    const StatusMessage* standing = messages_->standingError();
    if (standing) {
        QPalette red = standingError_->palette();
        red.setColor(QPalette::Text, ErrorColour(red.color(QPalette::Base)));
        standingError_->setPalette(red);
        standingError_->SetTextShorteningPart(standing->text, standing->path);
    }
    standingError_->setVisible(standing != nullptr);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && messages_)
        ShowOnStatusLine();  // the red that reads well on the new colours
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!placed_ && screen() && !RestoreGeometry(screen()->availableGeometry()))
        PlaceOnScreen(screen()->availableGeometry());
    // Under a window manager the frame is known only once it has framed the window.
    KeepFrameInWorkArea();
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
    fitFramePending_ = true;  // the frame above was a guess until the window manager tells
    placed_ = true;
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ends the program at once, even in the middle of a load: the load
    // sees the flag at its next frame and returns.
    loader_->Cancel();
    if (placed_)
        settings_.SetGeometry(saveGeometry());
    if (settings_.active()) {
        RememberSplitter();
        settings_.SetSplitterState(false, splitterStates_[0]);
        settings_.SetSplitterState(true, splitterStates_[1]);
        settings_.SetChart(selectedField_, chartPanel_->bars(), chartPanel_->timeAxis());
        settings_.Sync();
    }
    event->accept();
    QApplication::quit();
}

}  // namespace orva::ui
