// Where the parts of the main window sit. At its default size every
// control stands where the window was drawn up (in twips, see twips.h);
// extra room goes to the chart, and a smaller window first shrinks the
// chart, then scrolls the middle while the top and bottom lines stay.
#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/chart_panel.h"
#include "ui/eliding_label.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/frame_log_model.h"
#include "ui/frame_log_view.h"
#include "ui/live_status.h"
#include "ui/main_window.h"
#include "ui/message_log.h"
#include "ui/record_browser.h"
#include "ui/record_header.h"
#include "ui/twips.h"

namespace orva::ui {
namespace {

// The client area as drawn up: wide and tall enough for the right-most
// and lowest control.
constexpr QSize kDefaultClient(Px(11040) - 6, Px(12375) + 4);
constexpr int kTopLine = Px(480);          // the live status line
constexpr int kBottomLines = Px(675);      // progress bar, status line and browser
constexpr int kMargin = Px(120);
constexpr QRect kTabs = TwipRect(120, 0, 10815, 5895);
constexpr QRect kRecordHeader = TwipRect(120, 6000, 10815, 255);
constexpr QRect kChart = TwipRect(120, 6360, 10815, 4935);
constexpr int kChartMinimumHeight = 170;  // still readable: the labels, a few ticks and the bars
constexpr int kStatusLineLeft = Px(720);
constexpr int kStatusLineMinimumWidth = 120;

// A read-only, borderless text box on the window's colour: a status line.
void MakeStatusBox(QLineEdit* box, const QColor& text)
{
    box->setReadOnly(true);
    box->setFrame(false);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, text);
    box->setPalette(palette);
}

}  // namespace

void MainWindow::BuildControls()
{
    setObjectName("Form1");
    setWindowTitle("ORVA-KX Telemetry Decoder");
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(windowPalette);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    setFont(font);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("client");
    setCentralWidget(clientArea_);
    liveStatus_ = new LiveStatus(clientArea_);

    scrollArea_ = new QScrollArea(clientArea_);
    scrollArea_->setObjectName("Page");
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    page_ = new QWidget;
    page_->setObjectName("PageContent");
    page_->setMinimumSize(kDefaultClient.width(), kChart.top() + kChartMinimumHeight);
    page_->installEventFilter(this);
    scrollArea_->setWidget(page_);

    tabs_ = new QTabWidget(page_);
    tabs_->setObjectName("SSTab1");
    tabs_->setGeometry(kTabs);
    fieldGrid_ = new FieldGrid;
    fieldGrid_->setObjectName("Telemetry");
    tabs_->addTab(fieldGrid_, "Telemetry");
    auto* info = new QWidget;
    info->setObjectName("Info");
    tabs_->addTab(info, "Info");
    auto* logFrame = new QWidget(info);
    logFrame->setObjectName("Frame3");
    logFrame->setGeometry(TwipRect(120, 120, 10575, 4335));
    frameLogView_ = new FrameLogView(logFrame);
    frameLogView_->setObjectName("Text5");
    frameLogView_->setGeometry(QRect(QPoint(0, 0), logFrame->size()));
    frameLog_ = new FrameLogModel(this);
    frameLogView_->setModel(frameLog_);
    // Below the log: where the files nobody named go, for the operator to find them.
    dayLogFolderLabel_ = new ElidingLabel(info, Qt::ElideMiddle);
    dayLogFolderLabel_->setObjectName("DayLogFolder");
    dayLogFolderLabel_->setGeometry(TwipRect(120, 4530, 10575, 225));
    pictureFolderLabel_ = new ElidingLabel(info, Qt::ElideMiddle);
    pictureFolderLabel_->setObjectName("PictureFolder");
    pictureFolderLabel_->setGeometry(TwipRect(120, 4770, 10575, 225));
    // Every message the status line was given, with its time: it shows one at a time.
    auto* messagesPage = new QWidget;
    messagesPage->setObjectName("Messages");
    tabs_->addTab(messagesPage, "Messages");
    messageView_ = new FrameLogView(messagesPage);
    messageView_->setObjectName("MessageList");
    auto* messagesLayout = new QVBoxLayout(messagesPage);
    messagesLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    messagesLayout->addWidget(messageView_);
    messages_ = new MessageLog(this);
    messageView_->setModel(messages_);
    connect(messages_, &MessageLog::rowsInserted, messageView_, &FrameLogView::scrollToBottom);

    recordHeader_ = new RecordHeader(page_);
    recordHeader_->setGeometry(kRecordHeader);
    chartPanel_ = new ChartPanel(page_);
    chartPanel_->setGeometry(kChart);

    progressBar_ = new QProgressBar(clientArea_);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setTextVisible(false);
    screenshotButton_ = new QPushButton("S", clientArea_);
    screenshotButton_->setObjectName("Command1");
    screenshotButton_->setToolTip("Save a picture of the window");
    statusLine_ = new ElidingLineEdit(clientArea_, Qt::ElideMiddle);
    statusLine_->setObjectName("Text4");
    MakeStatusBox(statusLine_, QColor(128, 128, 128));
    recordBrowser_ = new RecordBrowser(clientArea_);
    recordBrowser_->SetMaximum(0);  // nothing to browse before the first record

    BuildMenus();
    clientArea_->installEventFilter(this);
    setMinimumSize(360, 240);
    resize(kDefaultClient.width(), kDefaultClient.height() + menuBar()->sizeHint().height());
    LayOut();
}

void MainWindow::LayOut()
{
    const int width = clientArea_->width();
    const int height = clientArea_->height();
    liveStatus_->setGeometry(0, 0, width, kTopLine);
    scrollArea_->setGeometry(0, kTopLine, width, height - kTopLine - kBottomLines + 1);

    const int bottom = height - kBottomLines;
    progressBar_->setGeometry(kMargin, bottom, width - kMargin - 1, Px(255));
    const int line = bottom + Px(240);
    screenshotButton_->setGeometry(TwipRect(120, 0, 495, 315).translated(0, line));
    const int browserLeft = std::max(kStatusLineLeft + kStatusLineMinimumWidth + 4, width - 1 - recordBrowser_->width());
    recordBrowser_->move(browserLeft, line);
    statusLine_->setGeometry(kStatusLineLeft, line, browserLeft - 4 - kStatusLineLeft, Px(285));
    // The page's own resize places the chart.
    progressBar_->raise();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == clientArea_) {
            LayOut();
        } else if (watched == page_) {
            // The chart takes whatever room the page has beyond the grid.
            const int width = page_->width() - kMargin - 1;
            recordHeader_->resize(width, recordHeader_->height());
            chartPanel_->setGeometry(kChart.left(), kChart.top(), width, page_->height() - kChart.top());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::PlaceOnScreen(const QRect& available)
{
    // Before the window is first shown the title bar is not known yet:
    // keep room for a typical one.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty())
        frame = QSize(2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth),
                      style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const QSize wanted(kDefaultClient.width(), kDefaultClient.height() + menuBar()->sizeHint().height());
    resize(wanted.boundedTo(available.size() - frame));
    const QSize outer = size() + frame;
    move(available.left() + (available.width() - outer.width()) / 2,
         available.top() + (available.height() - outer.height()) / 2);
    placed_ = true;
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
    writeCsv_ = action(tlm, "WriteCSVFile", "Write CSV File");
    writeCsv_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    writeJsonLines_ = action(tlm, "WriteJsonLinesFile", "Write JSON Lines File");
    writeTlm_ = action(tlm, "WriteTLMFile", "Write TLM File");
    writeMag_ = action(tlm, "MnuWriteMagFile", "Write Mag File");
    writeMag_->setVisible(false);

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
}

}  // namespace orva::ui
