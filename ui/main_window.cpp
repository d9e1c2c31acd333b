/*
 * Builds the main window around one TelemetryModel. It assembles the controls, then the parts that
 * work on them (charts, file loader, exports, screenshot, live reception), then wires menu
 * actions, parts and model signals together. Every part's messages go through Report into the
 * message log and the status line. ApplySettings configures the parts from conf.ini and
 * SetSettings swaps the settings store. Closing cancels any load, saves geometry, splitters and
 * chart choice to active settings, and quits the application.
 */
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
#include "sources/tcp_kiss_client.h"
#include "ui/alarm_banner.h"
#include "ui/chart_panel.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/info_page.h"
#include "ui/info_window.h"
#include "ui/limit_counts.h"
#include "ui/live_status.h"
#include "ui/message_log.h"
#include "ui/parameter_chart.h"
#include "ui/pass_list.h"
#include "ui/record_browser.h"
#include "ui/fetch_dialog.h"
#include "ui/record_header.h"
#include "ui/satellite_picture.h"
#include "ui/xy_chart.h"

namespace orva::ui {
namespace {

// The grouping key is checked when a field is clicked: Shift held, or the right mouse button down.
bool ShiftOrRightButtonDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier)
        || QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent, std::int32_t storeCapacity)
    : QMainWindow(parent), model_(new TelemetryModel(storeCapacity, this)), decimalSeparator_(LocaleDecimalSeparator()),
      notifier_(MakeSessionBusNotifier()), groupingKeyDown_(ShiftOrRightButtonDown)
{
    // The controls come first, because each part below takes references to their widgets.
    BuildControls();
    charts_ = new TelemetryCharts(*model_, *chartPanel_, *fieldGrid_, this);
    loader_ = new FileLoader(*model_, frameLog(), *progressBar_, settings_, inputs_, this);
    exports_ = new ExportCommands(
        model_->records(), inputs_, settings_, decimalSeparator_, [this] { return GridOnDisplay(); }, this);
    screenshot_ = new ScreenshotCommand(
        inputs_, settings_, [this] { return GrabWithoutControls(); }, this);
    live_ = new LiveReception(*model_, frameLog(), *liveStatus_, inputs_, this);
    // Wiring comes after every part exists, since it connects their signals to one another.
    ConnectControls();
    ConnectParts();
    ConnectModel();
    // Live reception charts this field until the operator picks another:
    // the chart says which from the start.
    fieldGrid_->ShowCaptions();
    // Read after ShowCaptions, so the x-field list has the grid's field captions.
    QStringList captions;
    for (int k = 0; k < kFieldCount; ++k)
        captions << fieldGrid_->Caption(k);
    chartPanel_->SetXFieldCaptions(captions);
    chartPanel_->SetXField(kDefaultXField);
    model_->MarkField(model_->selectedField());
    setWindowIcon(QIcon(QPixmap::fromImage(SatellitePicture(QSize(64, 48)))));
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectControls()
{
    connect(fieldGrid_, &FieldGrid::FieldClicked, this, [this](int k, bool rightButton) {
        // A right click or the grouping key asks ChooseField to group; an empty groupingKeyDown_
        // makes it a plain choice.
        model_->ChooseField(k, rightButton || (groupingKeyDown_ && groupingKeyDown_()));
    });
    connect(recordBrowser_, &RecordBrowser::Moved, model_, &TelemetryModel::Show);
    connect(recordBrowser_, &RecordBrowser::GoToRequested, model_, &TelemetryModel::GoTo);
    connect(passList_, &PassList::PassChosen, this, &MainWindow::ShowPass);
    connect(menus_.about, &QAction::triggered, this, &MainWindow::ShowAbout);
    connect(menus_.nextBeyondLimit, &QAction::triggered, model_, [this] { model_->StepBeyondLimit(+1); });
    connect(menus_.previousBeyondLimit, &QAction::triggered, model_, [this] { model_->StepBeyondLimit(-1); });
    connect(alarmBanner_, &AlarmBanner::AcknowledgeClicked, model_, &TelemetryModel::AcknowledgeShownAlarm);
    connect(alarmBanner_, &AlarmBanner::AcknowledgeAllClicked, model_, &TelemetryModel::AcknowledgeAllAlarms);
}

void MainWindow::ConnectParts()
{
    connect(menus_.openKiss, &QAction::triggered, loader_, &FileLoader::OpenKissFiles);
    connect(menus_.openSatnogs, &QAction::triggered, loader_, &FileLoader::OpenSatnogsFiles);
    connect(menus_.openFolder, &QAction::triggered, loader_, &FileLoader::OpenFolder);
    connect(menus_.fetchSatnogsDb, &QAction::triggered, this, &MainWindow::OpenFetchDialog);
    // The open commands stay disabled from the reset until LoadFinished, so a second load cannot
    // start during one.
    connect(loader_, &FileLoader::RecordsReset, this, [this] {
        menus_.openKiss->setEnabled(false);
        menus_.openSatnogs->setEnabled(false);
        menus_.openFolder->setEnabled(false);
    });
    connect(loader_, &FileLoader::FileLoaded, this, [this] {
        // After each file loads, record 1 is shown and the loaded records are charted.
        model_->Show(1);
        charts_->ChartLoadedRecords();
    });
    connect(loader_, &FileLoader::LoadFinished, this, [this] {
        menus_.openKiss->setEnabled(true);
        menus_.openSatnogs->setEnabled(true);
        menus_.openFolder->setEnabled(true);
        // A red-limit summary, if the model has one, is reported once the load ends.
        if (const std::optional<QString> red = model_->RedLimitReport())
            Report({StatusMessage::Kind::Limits, false, *red, {}});
    });
    // Qt calls slots in the order they were connected, so this runs after the lambda above has
    // re-enabled the menus.
    connect(loader_, &FileLoader::LoadFinished, this, &MainWindow::LoadFinished);
    connect(loader_, &FileLoader::Message, this, &MainWindow::Report);

    connect(exports_, &ExportCommands::Message, this, &MainWindow::Report);
    // Exports ask the window which records a scope covers, through RecordsOf.
    exports_->SetRecordsOf([this](RecordScope scope) { return RecordsOf(scope); });

    connect(screenshotButton_, &QPushButton::clicked, screenshot_, &ScreenshotCommand::Save);
    connect(menus_.saveScreenshotAs, &QAction::triggered, screenshot_, &ScreenshotCommand::SaveAs);
    connect(screenshot_, &ScreenshotCommand::Message, this, &MainWindow::Report);

    connect(live_, &LiveReception::Message, this, &MainWindow::Report);
    connect(live_, &LiveReception::AlarmRaised, model_, &TelemetryModel::Raise);
}

void MainWindow::ConnectModel()
{
    connect(model_, &TelemetryModel::RecordsReset, this, &MainWindow::ClearRecords);
    // The station watches live records only; each crossing from a new load or new limits on.
    connect(model_, &TelemetryModel::RecordsReset, live_, [this] { live_->WatchLimits(model_->limits()); });
    connect(model_, &TelemetryModel::RecordsAppended, this,
            [this] { recordBrowser_->SetMaximum(model_->records().recordCount()); });
    connect(model_, &TelemetryModel::ShownChanged, this, &MainWindow::ShowRecord);
    connect(model_, &TelemetryModel::SelectedFieldChanged, fieldGrid_, &FieldGrid::Select);
    connect(model_, &TelemetryModel::LimitsChanged, this, [this] {
        live_->WatchLimits(model_->limits());
        fieldGrid_->SetLimits(model_->activeLimits());
        // The Go commands work only when some limit is set.
        menus_.nextBeyondLimit->setEnabled(model_->limits().any());
        menus_.previousBeyondLimit->setEnabled(model_->limits().any());
    });
    connect(model_, &TelemetryModel::AlarmRaised, this, [this](const AlarmEvent& event) {
        Report({StatusMessage::Kind::Alarm, false, QString::fromStdString(event.text), {}});
        // Every alarm is logged, but only non-Normal ones reach the desktop notifier, and only
        // when there is one.
        if (event.state != AlarmState::Normal && notifier_)
            notifier_->Notify(event);
    });
    connect(model_, &TelemetryModel::AlarmsChanged, alarmBanner_, &AlarmBanner::Update);
    connect(model_, &TelemetryModel::Message, this, &MainWindow::Report);
}

void MainWindow::ApplySettings(const ConfIni& conf, const QString& dataFolder)
{
    // The picture folder is conf.ini's image path if given, else the data folder, which also holds
    // the day's logs.
    ApplySettings(conf, dataFolder, conf.imagePath ? QString::fromStdString(*conf.imagePath) : dataFolder);
}

void MainWindow::ApplySettings(const ConfIni& conf, const QString& dayLogFolder, const QString& pictureFolder)
{
    // Old records are cleared before any part is reconfigured.
    ClearRecords();
    imagePath_ = pictureFolder;
    exports_->SetPictureFolder(pictureFolder);
    screenshot_->SetPictureFolder(pictureFolder);
    infoPage_->ShowFolders(dayLogFolder, pictureFolder);
    liveStatus_->ShowText(QString::fromStdString(conf.serverCaption));
    live_->Configure(conf, dayLogFolder);
    loader_->SetOwnStation(conf.callsign);
    screenshotButton_->setVisible(conf.screenshotButton);
    menus_.saveScreenshotAs->setVisible(conf.screenshotButton);
    // CHART_AXIS = TIME is the station's choice and wins; else the axis of the last run.
    const bool timeAxis = conf.chartAxisTime || settings_.timeAxis().value_or(false);
    chartPanel_->SetTimeAxis(timeAxis);
    charts_->ApplyAxis();
    if (const std::optional<bool> bars = settings_.bars())
        chartPanel_->SetBars(*bars);
    // A saved field is used only when it is from 1 to kFieldCount − 1; 0 and out-of-range values
    // keep the current field.
    if (const std::optional<int> field = settings_.chartedField(); field && *field > 0 && *field < kFieldCount)
        model_->ChooseField(*field);  // and the first load charts it
    // The refresh runs from here on whatever the box's state; while the box is clear it shows the
    // state and a blank detail.
    liveStatus_->refresh()->start();
}

void MainWindow::SetSettings(QSettings* settings)
{
    settings_ = WindowSettings(settings);
    // Index 0 holds the state saved under false, index 1 the state saved under true.
    splitterStates_ = {settings_.splitterState(false), settings_.splitterState(true)};
    arranged_ = false;  // the next arrangement takes the remembered splitter
}

void MainWindow::OpenAtStart(const QStringList& paths)
{
    std::vector<std::filesystem::path> native;
    // Paths become the local file-name encoding's bytes.
    for (const QString& path : paths)
        native.emplace_back(QFile::encodeName(path).toStdString());
    OpenAtStart(std::move(native));
}

void MainWindow::OpenFetchDialog()
{
    // One dialog is found by its object name and reused; show and raise bring it back if it was
    // hidden.
    auto* dialog = findChild<FetchDialog*>("FetchDialog");
    if (!dialog) {
        dialog = new FetchDialog(settings_, this);
        // Window modal: no other load starts while the archive is fetched.
        dialog->setWindowModality(Qt::WindowModal);
        // A fetched archive's folder is opened just as a folder named at start would be.
        connect(dialog, &FetchDialog::ArchiveReady, this, [this](const QString& folder) { OpenAtStart({folder}); });
    }
    dialog->show();
    dialog->raise();
}

void MainWindow::SetOpenDialog(OpenDialog dialog)
{
    // Adapts a one-argument dialog to the two-argument form, dropping the second argument.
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
    fieldGrid_->ShowCaptions();
    progressBar_->hide();
    fieldGrid_->ClearValues();
    recordBrowser_->SetMaximum(0);
}

void MainWindow::ShowRecord(int n)
{
    const RecordStore& store = model_->records();
    // The range is widened before the move, so n stays within it; with n < 1 the grid and header
    // are left as they were.
    recordBrowser_->SetMaximum(store.recordCount());
    recordBrowser_->MoveTo(n);
    if (n < 1)
        return;
    const TelemetryRecord& record = store.slot(n);
    fieldGrid_->ShowValues(record, decimalSeparator_);
    recordHeader_->Show(record.linkHeader, TimeSpanText(store), record.rxTimestamp, record.heardBy);
}

void MainWindow::ShowPass(const Pass& pass)
{
    tabs_->setCurrentIndex(0);  // where the chart is
    // The pass's range goes to the chart first, then its first record is shown.
    charts_->ShowRecords(static_cast<int>(pass.firstRecord), static_cast<int>(pass.lastRecord));
    model_->Show(static_cast<int>(pass.firstRecord));
}

void MainWindow::SetLimits(const LimitsFile& file)
{
    model_->SetLimits(file.limits);
    for (const std::string& problem : file.problems)
        frameLog().Append(problem + " (line skipped)");
    frameLog().Flush();
    // Only the first few problems are told; the count is of every line.
    const std::size_t skipped = std::max(file.skippedLines, file.problems.size());
    if (skipped > 0)
        Report({StatusMessage::Kind::Limits,
                false,
                QString("limits: %1 line%2 skipped, see the Info tab").arg(skipped).arg(skipped == 1 ? "" : "s"),
                {}});
}

FrameLogModel& MainWindow::frameLog() { return infoPage_->frameLog(); }

void MainWindow::ShowAbout()
{
    if (!about_) {
        about_ = new InfoWindow(this);
        about_->adjustSize();  // its layout's size, before it is centred by it
        // Centred on the screen, like the main window when it opens.
        if (QScreen* here = screen()) {
            const QRect available = here->availableGeometry();
            // The top-left is the centre minus half the size. Example: available 1920×1040 at the
            // origin, window 400×300: moved to (760, 370).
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
    // With no pass selected, a Pass scope yields nullopt, as any other scope does.
    if (scope != RecordScope::Pass || !pass)
        return std::nullopt;
    std::vector<std::int32_t> numbers;
    // The range is inclusive: a pass of records 10 to 12 yields {10, 11, 12}.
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
    // Events are processed so the hidden controls are gone from the painted area before the grab;
    // both come back afterwards.
    QApplication::processEvents();
    const QImage picture = clientArea_->grab().toImage();
    chartPanel_->ShowControls(true);
    screenshotButton_->show();
    return picture;
}

void MainWindow::ShowMessage(const QString& title, const QString& text)
{
    // A message-box function, when one is set, replaces the real dialog.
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

// The status line is given the current text colour, so the red it picks contrasts with the palette
// in use.
void MainWindow::ShowOnStatusLine() { statusLine_.Show(*messages_, palette().color(QPalette::WindowText)); }

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && messages_)
        ShowOnStatusLine();  // the red that reads well on the new colours
}

void MainWindow::showEvent(QShowEvent* event)
{
    // Placing happens once: restore the saved geometry, or else place on the screen; the work-area
    // check runs on every show.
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
            // resize works on the client size and the frame adds the decorations, so the window
            // shrinks by the frame's overshoot. Example: a 1300-wide frame fitted to 1280 makes
            // the window 20 narrower.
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
    // Ends the program at once, even in the middle of a load: the reading
    // stops at its next frame, and what it found is in before the window goes.
    loader_->Cancel();
    // Geometry is saved only once the window has been placed, never the unplaced default.
    if (placed_)
        settings_.SetGeometry(saveGeometry());
    // Splitters and chart choice are written only to an active settings store.
    if (settings_.active()) {
        RememberSplitter();
        settings_.SetSplitterState(false, splitterStates_[0]);
        settings_.SetSplitterState(true, splitterStates_[1]);
        settings_.SetChart(model_->selectedField(), chartPanel_->bars(), chartPanel_->timeAxis());
        settings_.Sync();
    }
    event->accept();
    // quit ends the program even with other top-level windows, such as Info or the fetch dialog,
    // still open.
    QApplication::quit();
}

}  // namespace orva::ui
