// Where the parts of the main window sit. Layouts place them. On the
// Telemetry tab the grid and the chart share the room through a splitter:
// beside each other where the window is wide enough for a useful chart next
// to the whole grid; on a smaller screen the grid's last fields go above the
// chart, beside the rest; on a narrow window the grid goes above the chart
// in as many columns as fit across. The live status sits in the menu bar's
// corner, the record header above the chart, and one line at the bottom
// holds the status, progress and browser.
#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

#include "ui/alarm_banner.h"
#include "ui/chart_panel.h"
#include "ui/command_keys_first.h"
#include "ui/eliding_label.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/frame_log_view.h"
#include "ui/limit_counts.h"
#include "ui/live_status.h"
#include "ui/main_window.h"
#include "ui/message_log.h"
#include "ui/parameter_chart.h"
#include "ui/pass_list.h"
#include "ui/record_browser.h"
#include "ui/record_header.h"
#include "ui/window_settings.h"

namespace orva::ui {
namespace {

// A chart smaller than this is of little use: its plot would be about
// 400 x 180 pixels, below the title, the controls, the legend and the
// time labels.
constexpr QSize kChartMinimum(470, 300);
// The fewest columns of fields the grid is shown in, and the most beside the chart.
constexpr int kFewestColumns = 2;
constexpr int kMostColumnsBeside = 4;

// Grid and chart beside each other or one above the other, and how the
// fields go on the grid and its overflow part, for a splitter of `room`.
struct GridAndChart {
    Qt::Orientation orientation;
    FieldGrid::Arrangement arrangement;
};

GridAndChart ChooseLayout(const FieldGrid& fields, const QSize& room, int handle)
{
    auto chartFits = [&](int gridWidth, int overflowHeight) {
        return room.width() - gridWidth - handle >= kChartMinimum.width()
            && room.height() - overflowHeight >= kChartMinimum.height();
    };
    // The whole grid beside the chart, in the fewest columns whose rows fit the height.
    for (int columns = kFewestColumns; columns <= kMostColumnsBeside; ++columns) {
        const QSize grid = fields.SizeOf(0, kFieldCount, columns);
        if (grid.height() <= room.height() && chartFits(grid.width(), 0))
            return {Qt::Horizontal, {columns, kFieldCount, 1}};
    }
    // As many rows as fit beside the chart, the rest above it.
    const int margins = fields.SizeOf(0, 0, 1).height();
    const int rowHeight = std::max(1, fields.SizeOf(0, 1, 1).height() - margins);
    const int rows = (room.height() - margins) / rowHeight;
    std::optional<GridAndChart> tallestBeside;  // wide enough, if short of the height
    int tallestHeight = 0;
    for (int columns = kFewestColumns; columns <= kMostColumnsBeside && rows > 0; ++columns) {
        const int count = std::min(kFieldCount, rows * columns);
        const int gridWidth = fields.SizeOf(0, count, columns).width();
        for (int over = kMostColumnsBeside; over >= 1; --over) {
            const QSize overflow = fields.SizeOf(count, kFieldCount - count, over);
            if (overflow.width() > room.width() - gridWidth - handle || !chartFits(gridWidth, 0))
                continue;
            if (chartFits(gridWidth, overflow.height()))
                return {Qt::Horizontal, {columns, count, over}};
            if (room.height() - overflow.height() > tallestHeight) {
                tallestHeight = room.height() - overflow.height();
                tallestBeside = GridAndChart{Qt::Horizontal, {columns, count, over}};
            }
        }
    }
    // Else the grid above the chart, in as many columns as fit across.
    int columns = kFewestColumns;
    while (columns < kFieldCount && fields.SizeOf(0, kFieldCount, columns + 1).width() <= room.width())
        ++columns;
    // Short of height either way (an alarm banner on a small screen): the
    // chart stays beside the grid where that leaves it more height than below.
    const int heightBelow = room.height() - fields.SizeOf(0, kFieldCount, columns).height();
    if (tallestBeside && tallestHeight > heightBelow)
        return *tallestBeside;
    return {Qt::Vertical, {columns, kFieldCount, 1}};
}

// A read-only, borderless text box on the window's colour: a status line.
void MakeStatusBox(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFrame(false);
    // Only a click gives it the focus, never a hidden control (the "S"
    // button during its picture) passing it on: a box with the focus shows
    // its text as an editor does, scrolled to the end.
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, palette.color(QPalette::PlaceholderText));
    box->setPalette(palette);
}

}  // namespace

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
    tabs_->addTab(BuildInfoPage(), "Info");
    tabs_->addTab(BuildMessagesPage(), "Messages");
    passList_ = new PassList(*store_);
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
    statusLine_ = new ElidingLineEdit(nullptr, Qt::ElideMiddle);
    statusLine_->setObjectName("Text4");
    MakeStatusBox(statusLine_);
    // An error that stands beside newer messages, until the next of its kind.
    standingError_ = new ElidingLineEdit(nullptr, Qt::ElideMiddle);
    standingError_->setObjectName("StatusError");
    MakeStatusBox(standingError_);
    standingError_->hide();
    recordBrowser_ = new RecordBrowser;
    recordBrowser_->SetMaximum(0);  // nothing to browse before the first record

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addWidget(screenshotButton_);
    bottom->addWidget(statusLine_, 3);
    bottom->addWidget(standingError_, 3);
    bottom->addWidget(progressBar_, 1);
    bottom->addWidget(recordBrowser_, 2);
    auto* column = new QVBoxLayout(clientArea_);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    alarmBanner_ = new AlarmBanner;
    column->addWidget(alarmBanner_);
    column->addWidget(tabs_, 1);
    column->addLayout(bottom);

    BuildMenus();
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
    scrollArea_ = new QScrollArea;
    scrollArea_->setObjectName("GridScroll");
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setWidget(fieldGrid_);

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
    splitter_->addWidget(scrollArea_);
    splitter_->addWidget(chartSide);
    splitter_->setStretchFactor(1, 1);  // extra room goes to the chart
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { RememberSplitter(); });
    return splitter_;
}

QWidget* MainWindow::BuildInfoPage()
{
    auto* info = new QWidget;
    info->setObjectName("Info");
    auto* logFrame = new QWidget(info);
    logFrame->setObjectName("Frame3");
    frameLogView_ = new FrameLogView(logFrame);
    frameLogView_->setObjectName("Text5");
    frameLog_ = new FrameLogModel(this);
    frameLogView_->setModel(frameLog_);
    auto* logLayout = new QVBoxLayout(logFrame);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(frameLogView_);
    // Below the log: where the files nobody named go, for the operator to find them.
    dayLogFolderLabel_ = new ElidingLabel(info, Qt::ElideMiddle);
    dayLogFolderLabel_->setObjectName("DayLogFolder");
    pictureFolderLabel_ = new ElidingLabel(info, Qt::ElideMiddle);
    pictureFolderLabel_->setObjectName("PictureFolder");
    // Beside the log, shown only with limits: how often each field was beyond them.
    limitCounts_ = new LimitCounts(info);
    auto* logAndCounts = new QHBoxLayout;
    logAndCounts->addWidget(logFrame, 3);
    logAndCounts->addWidget(limitCounts_, 1);
    auto* page = new QVBoxLayout(info);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(logAndCounts, 1);
    page->addWidget(dayLogFolderLabel_);
    page->addWidget(pictureFolderLabel_);
    return info;
}

QWidget* MainWindow::BuildMessagesPage()
{
    // Every message the status line was given, with its time: it shows one at a time.
    auto* page = new QWidget;
    page->setObjectName("Messages");
    messageView_ = new FrameLogView(page);
    messageView_->setObjectName("MessageList");
    messages_ = new MessageLog(this);
    messageView_->setModel(messages_);
    connect(messages_, &MessageLog::rowsInserted, messageView_, &FrameLogView::scrollToBottom);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(messageView_);
    return page;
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

void MainWindow::BuildMenus()
{
    auto action = [this](QMenu* menu, const char* name, const char* caption) {
        auto* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    QMenu* file = menuBar()->addMenu("File");
    file->setObjectName("MnuFile");
    openKiss_ = action(file, "MnuOpenKISSFile", "Open KISS File");
    openKiss_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    openSatnogs_ = action(file, "MnuOpenServerLog", "Open SatNOGS CSV");
    openSatnogs_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QAction* exit = action(file, "MenuFileExit", "Exit");
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* tlm = menuBar()->addMenu("TLM File");
    tlm->setObjectName("MnuSettings");
    AddExportItems(*tlm, [this](const ExportFormat& format, ExportCommands::Naming naming) {
        exports_->Write(format, naming);
    });
    saveScreenshotAs_ = action(tlm, "SaveScreenshotAs", "Save Screenshot As…");

    // Through the records beyond a limit, as a debugger goes through errors.
    QMenu* go = menuBar()->addMenu("Go");
    go->setObjectName("MnuGo");
    nextBeyondLimit_ = action(go, "NextBeyondLimit", "Next Record Beyond a Limit");
    nextBeyondLimit_->setShortcut(QKeySequence(Qt::Key_F8));
    previousBeyondLimit_ = action(go, "PreviousBeyondLimit", "Previous Record Beyond a Limit");
    previousBeyondLimit_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    nextBeyondLimit_->setEnabled(false);  // until there are limits
    previousBeyondLimit_->setEnabled(false);

    aboutAction_ = menuBar()->addAction("Info");
    aboutAction_->setObjectName("MnuInfo");

    // Keys without a menu entry of their own act anywhere in the window.
    auto* goTo = new QAction(this);
    goTo->setObjectName("GoToShortcut");
    goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(goTo, &QAction::triggered, recordBrowser_, &RecordBrowser::FocusGoTo);
    addAction(goTo);
    auto* fullScreen = new QAction(this);
    fullScreen->setObjectName("FullScreenShortcut");
    fullScreen->setShortcut(QKeySequence(Qt::Key_F11));
    connect(fullScreen, &QAction::triggered, this, [this] { setWindowState(windowState() ^ Qt::WindowFullScreen); });
    addAction(fullScreen);
    new CommandKeysFirst(this);
}

}  // namespace orva::ui
