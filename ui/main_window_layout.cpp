// Where the parts of the main window sit. Layouts place them. On the
// Telemetry tab the grid and the chart share the room through a splitter
// (ChooseLayout decides how). The live status sits in the menu bar's
// corner, the record header above the chart, and one line at the bottom
// holds the status, progress and browser.
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/alarm_banner.h"
#include "ui/chart_panel.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/grid_chart_layout.h"
#include "ui/info_page.h"
#include "ui/live_status.h"
#include "ui/main_window.h"
#include "ui/message_log.h"
#include "ui/parameter_chart.h"
#include "ui/pass_list.h"
#include "ui/record_browser.h"
#include "ui/record_header.h"
#include "ui/window_settings.h"

namespace orva::ui {

void MainWindow::BuildControls()
{
    setObjectName("Form1");
    setWindowTitle("ORVA-KX Telemetry Decoder");

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("client");
    setCentralWidget(clientArea_);
    liveStatus_ = new LiveStatus(this);

    tabs_ = new QTabWidget;
    tabs_->setObjectName("SSTab1");
    tabs_->setDocumentMode(true);
    tabs_->addTab(BuildTelemetryPage(), "Telemetry");
    infoPage_ = new InfoPage(*model_, [this](int k) { return fieldGrid_->Caption(k); });
    tabs_->addTab(infoPage_, "Info");
    messages_ = new MessageLog(this);
    tabs_->addTab(BuildMessagesPage(*messages_), "Messages");
    passList_ = new PassList(*model_);
    tabs_->addTab(passList_, "Passes");

    progressBar_ = new QProgressBar;
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setTextVisible(false);
    screenshotButton_ = new QPushButton("S");
    screenshotButton_->setObjectName("Command1");
    screenshotButton_->setToolTip("Save a picture of the window");
    screenshotButton_->setMaximumWidth(screenshotButton_->fontMetrics().horizontalAdvance("S") * 4);
    // Hidden for a screenshot, it leaves its place empty rather than let the status line move in.
    QSizePolicy keepPlace = screenshotButton_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    screenshotButton_->setSizePolicy(keepPlace);
    recordBrowser_ = new RecordBrowser;
    recordBrowser_->SetMaximum(0);  // nothing to browse before the first record

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(screenshotButton_);
    bottom->addWidget(statusLine_.line(), 3);
    bottom->addWidget(statusLine_.standingError(), 3);
    bottom->addWidget(progressBar_, 1);
    bottom->addWidget(recordBrowser_, 2);
    auto* column = new QVBoxLayout(clientArea_);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    alarmBanner_ = new AlarmBanner(model_->pendingAlarms());
    column->addWidget(alarmBanner_);
    column->addWidget(tabs_, 1);
    column->addLayout(bottom);

    menus_ = BuildMainMenus(*this, *recordBrowser_, [this](const ExportFormat& format, ExportCommands::Naming naming) {
        exports_->Write(format, naming);
    });
    menuBar()->setCornerWidget(liveStatus_, Qt::TopRightCorner);
    splitter_->installEventFilter(this);
    setMinimumSize(360, 240);
    ArrangeForRoom();
}

QWidget* MainWindow::BuildTelemetryPage()
{
    fieldGrid_ = new FieldGrid;
    fieldGrid_->setObjectName("Telemetry");
    // Where the splitter leaves the grid less room than it needs, it scrolls.
    auto* scrollArea = new QScrollArea;
    scrollArea->setObjectName("GridScroll");
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(fieldGrid_);

    recordHeader_ = new RecordHeader;
    chartPanel_ = new ChartPanel;
    auto* chartSide = new QWidget;
    chartSide->setObjectName("ChartSide");
    auto* chartColumn = new QVBoxLayout(chartSide);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(2);
    chartColumn->addWidget(fieldGrid_->overflow());
    chartColumn->addWidget(recordHeader_);
    chartColumn->addWidget(chartPanel_, 1);

    splitter_ = new QSplitter;
    splitter_->setObjectName("GridAndChart");
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(scrollArea);
    splitter_->addWidget(chartSide);
    splitter_->setStretchFactor(1, 1);  // extra room goes to the chart
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { RememberSplitter(); });
    return splitter_;
}

void MainWindow::ArrangeForRoom()
{
    const auto [orientation, arrangement] = ChooseLayout(*fieldGrid_, splitter_->size(), splitter_->handleWidth());
    const QSize room = splitter_->size();
    const int handle = splitter_->handleWidth();
    const bool turned = orientation != splitter_->orientation() || !arranged_;
    if (!turned && arrangement == fieldGrid_->arrangement())
        return;
    if (turned && arranged_)
        RememberSplitter();  // for this orientation, should the window turn back
    fieldGrid_->Arrange(arrangement);
    splitter_->setOrientation(orientation);
    arranged_ = true;
    // Where the operator put the splitter wins; else the grid gets what it
    // needs without scrolling, and the chart the rest.
    const QByteArray remembered = splitterStates_[orientation == Qt::Horizontal];
    if (!remembered.isEmpty() && splitter_->restoreState(remembered))
        return;
    const QSize grid = fieldGrid_->SizeOf(0, arrangement.count, arrangement.columns);
    const int total = orientation == Qt::Horizontal ? room.width() : room.height();
    const int gridPart = orientation == Qt::Horizontal ? grid.width() : grid.height();
    splitter_->setSizes({gridPart, std::max(0, total - gridPart - handle)});
}

void MainWindow::RememberSplitter()
{
    splitterStates_[splitter_->orientation() == Qt::Horizontal] = splitter_->saveState();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == splitter_ && event->type() == QEvent::Resize)
        ArrangeForRoom();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::PlaceOnScreen(const QRect& available)
{
    // The window manager places the frame; the window fills the work area
    // less the frame. Before the window is first shown the frame is not
    // known yet: keep room for a generous one, and fit the frame in once
    // the window manager has told its size.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty())
        frame = QSize(8, 2 * fontMetrics().height() + 8);
    resize((available.size() - frame).expandedTo(minimumSize()));
    if (!available.contains(QRect(pos(), size() + frame)))
        move(available.topLeft());
    fitFramePending_ = true;
    placed_ = true;
}

void MainWindow::KeepFrameInWorkArea()
{
    const QRect frame = frameGeometry();
    if (!fitFramePending_ || !screen() || frame == geometry() || isMaximized() || isFullScreen())
        return;
    fitFramePending_ = false;
    const QRect fitted = FitInto(frame, screen()->availableGeometry());
    if (fitted != frame) {
        resize(size() - (frame.size() - fitted.size()));
        move(fitted.topLeft());
    }
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    KeepFrameInWorkArea();
}

}  // namespace orva::ui
