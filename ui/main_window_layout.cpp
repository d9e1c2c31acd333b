// Where every control of the main window sits. Geometry is in twips, as the
// window was drawn up; see twips.h.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include "ui/frame_log_model.h"
#include "ui/frame_log_view.h"
#include "ui/main_window.h"
#include "ui/parameter_chart.h"
#include "ui/twips.h"

namespace orva::ui {
namespace {

// Tab pages start below the tab bar; the window's layout counts from the
// top of the whole tab control.
constexpr int kTabBarTwips = 360;

QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }

template <typename W>
W* Place(QWidget* parent, const char* name, QRect geometry)
{
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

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
    windowPalette.setColor(QPalette::Window, Rgb(240, 240, 240));
    setPalette(windowPalette);

    QFont font("Liberation Sans");
    font.setPixelSize(11);
    setFont(font);

    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    // Fixed size: wide and tall enough for the right-most and lowest control.
    client->setFixedSize(Px(11040) - 6, Px(12375) + 4);

    check5_ = Place<QCheckBox>(client, "Check5", TwipRect(120, 120, 1215, 255));
    check5_->setText("TCP client");
    shape10_ = Place<QWidget>(client, "Shape10", TwipRect(1560, 180, 255, 135));
    shape10_->setAutoFillBackground(true);
    SetLamp(192, 192, 192);
    label2_ = Place<QLabel>(client, "Label2", TwipRect(1920, 120, 5175, 255));
    SetTextColour(label2_, Rgb(128, 128, 128));

    sstab1_ = Place<QTabWidget>(client, "SSTab1", TwipRect(120, 480, 10815, 5895));
    auto* telemetry = new QWidget;
    telemetry->setObjectName("Telemetry");
    sstab1_->addTab(telemetry, "Telemetry");
    auto* info = new QWidget;
    info->setObjectName("Info");
    sstab1_->addTab(info, "Info");
    BuildGrid(telemetry);

    auto* frame3 = Place<QWidget>(info, "Frame3", TwipRect(120, 120, 10575, 4335));
    text5_ = Place<FrameLogView>(frame3, "Text5", QRect(QPoint(0, 0), frame3->size()));
    frameLog_ = new FrameLogModel(this);
    text5_->setModel(frameLog_);

    label7_ = Place<QLabel>(client, "Label7", TwipRect(120, 6480, 1815, 255));
    QFont bold = font;
    bold.setBold(true);
    label7_->setFont(bold);
    SetTextColour(label7_, Rgb(192, 0, 192));
    label3_ = Place<QLabel>(client, "Label3", TwipRect(2160, 6480, 4815, 255));
    label3_->setAlignment(Qt::AlignCenter);
    QFont narrow("Liberation Sans Narrow");
    narrow.setPixelSize(11);
    label3_->setFont(narrow);  // two full receive times must fit
    label4_ = Place<QLabel>(client, "Label4", TwipRect(7080, 6480, 3735, 255));
    label4_->setFont(bold);
    label4_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    frame1_ = Place<QGroupBox>(client, "Frame1", TwipRect(120, 6840, 10815, 4935));
    QFont title = bold;
    title.setPixelSize(13);
    frame1_->setFont(title);
    mschart1_ = Place<ParameterChart>(frame1_, "MSChart1", TwipRect(120, 240, 10575, 4575));
    mschart1_->setFont(font);
    // A little wider than drawn up: our check box indicator is larger.
    check1_ = Place<QCheckBox>(frame1_, "Check1", TwipRect(10080, 4560, 375 + 90, 255));
    check1_->setFont(font);
    check1_->setText("B");
    check1_->setChecked(true);
    check1_->raise();

    progressBar1_ = Place<QProgressBar>(client, "ProgressBar1", TwipRect(120, 11760, 10815, 255));
    progressBar1_->setTextVisible(false);
    command1_ = Place<QPushButton>(client, "Command1", TwipRect(120, 12000, 495, 315));
    command1_->setText("S");
    text4_ = Place<QLineEdit>(client, "Text4", TwipRect(720, 12000, 7575, 285));
    MakeStatusBox(text4_, Rgb(128, 128, 128));
    text2_ = Place<QLineEdit>(client, "Text2", TwipRect(8520, 12000, 975, 285));
    MakeStatusBox(text2_, palette().color(QPalette::WindowText));
    text2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hscroll1_ = Place<QScrollBar>(client, "HScroll1", TwipRect(9600, 12000, 1335, 375));
    hscroll1_->setOrientation(Qt::Horizontal);
    hscroll1_->setRange(1, browserMaximum_);
    hscroll1_->setSingleStep(1);
    hscroll1_->setPageStep(1);
    hscroll1_->setValue(1);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(1000);

    BuildMenus();
    setFixedSize(sizeHint());
}

void MainWindow::BuildGrid(QWidget* page)
{
    option1Group_ = new QButtonGroup(this);
    option1Group_->setExclusive(true);
    QFont narrow("Liberation Sans Narrow");
    narrow.setPixelSize(11);
    constexpr int kOptionLeft[3] = {120, 3600, 7080};
    constexpr int kTextLeft[3] = {2040, 5520, 9000};
    constexpr int kLabelLeft[3] = {2880, 6360, 9840};
    for (int i = 0; i < 64; ++i) {
        const int row = i / 3;
        const int column = i % 3;
        const int top = 480 + 240 * row - kTabBarTwips;
        const QByteArray index = QByteArray::number(i);

        auto* option = Place<QRadioButton>(page, "Option1_" + index, TwipRect(kOptionLeft[column], top, 1815, 255));
        option->installEventFilter(this);
        option1Group_->addButton(option, i);
        option1_[i] = option;

        auto* text = Place<QLineEdit>(page, "Text1_" + index, TwipRect(kTextLeft[column], top, 735, 285));
        text->setFrame(true);
        text->setTextMargins(0, 0, 0, 0);
        if (i == 0 || i == 1 || i == 37)
            text->setFont(narrow);
        text1_[i] = text;

        label1_[i] = Place<QLabel>(page, "Label1_" + index, TwipRect(kLabelLeft[column], top, 495, 255));
    }
    option1_[0]->setChecked(true);
}

void MainWindow::FitOptionCaptions()
{
    // Captions that do not fit their button in the window's font switch to
    // the narrow face rather than being cut off.
    QFont narrow("Liberation Sans Narrow");
    narrow.setPixelSize(font().pixelSize());
    for (QRadioButton* option : option1_) {
        option->setFont(font());
        if (option->sizeHint().width() > option->width())
            option->setFont(narrow);
    }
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
    openSatnogs_ = action(file, "MnuOpenServerLog", "Open SatNOGS CSV");
    QAction* exit = action(file, "MenuFileExit", "Exit");
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* tlm = menuBar()->addMenu("TLM File");
    tlm->setObjectName("MnuSettings");
    writeCsv_ = action(tlm, "WriteCSVFile", "Write CSV File");
    writeTlm_ = action(tlm, "WriteTLMFile", "Write TLM File");
    writeMag_ = action(tlm, "MnuWriteMagFile", "Write Mag File");
    writeMag_->setVisible(false);

    infoAction_ = menuBar()->addAction("Info");
    infoAction_->setObjectName("MnuInfo");
}

}  // namespace orva::ui
