#include "ui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "app/conf_ini.h"
#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "sources/connection_state.h"
#include "sources/tcp_kiss_client.h"
#include "ui/frame_log_model.h"
#include "ui/info_window.h"
#include "ui/parameter_chart.h"
#include "ui/satellite_picture.h"

namespace orva::ui {
namespace {

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void SetBase(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    if (palette.color(QPalette::Base) == colour)
        return;
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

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
    setWindowIcon(QIcon(QPixmap::fromImage(SatellitePicture(QSize(64, 48)))));
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectControls()
{
    connect(option1Group_, &QButtonGroup::idClicked, this, &MainWindow::Option1_Click);
    connect(hscroll1_, &QScrollBar::valueChanged, this, &MainWindow::HScroll1_Change);
    connect(check1_, &QCheckBox::clicked, this, [this] { ChartField(selectedField_); });
    connect(openKiss_, &QAction::triggered, this, &MainWindow::MnuOpenKISSFile_Click);
    connect(openSatnogs_, &QAction::triggered, this, &MainWindow::MnuOpenServerLog_Click);
    connect(writeCsv_, &QAction::triggered, this, &MainWindow::WriteCSVFile_Click);
    connect(writeTlm_, &QAction::triggered, this, &MainWindow::WriteTLMFile_Click);
    connect(writeMag_, &QAction::triggered, this, &MainWindow::MnuWriteMagFile_Click);
    connect(command1_, &QPushButton::clicked, this, &MainWindow::Command1_Click);
    connect(infoAction_, &QAction::triggered, this, &MainWindow::MnuInfo_Click);
    connect(timer1_, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    connect(check5_, &QCheckBox::clicked, this, &MainWindow::Check5_Click);
    connect(client_, &TcpKissClient::FrameReceived, this, &MainWindow::OnLiveFrame);
}

void MainWindow::FormLoad(const ConfIni& conf, const QString& dataFolder)
{
    InitFieldCatalogue();
    dataFolder_ = dataFolder;
    imagePath_ = conf.imagePath ? QString::fromStdString(*conf.imagePath) : dataFolder;
    label2_->setText(QString::fromStdString(conf.serverCaption));
    client_->SetRemote(QString::fromStdString(conf.server), conf.port);
    client_->SetReconnectSeconds(conf.reconnectSeconds);
    command1_->setVisible(conf.screenshotButton);
    timer1_->start();
}

void MainWindow::InitFieldCatalogue()
{
    const auto& catalogue = FieldCatalogue();
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo& field = catalogue[static_cast<std::size_t>(i)];
        option1_[i]->setText(QString::fromUtf8(field.caption.data(), static_cast<qsizetype>(field.caption.size())));
        if (!field.unit.empty())
            label1_[i]->setText(QString::fromUtf8(field.unit.data(), static_cast<qsizetype>(field.unit.size())));
    }
    FitOptionCaptions();
    progressBar1_->hide();
}

void MainWindow::Option1_Click(int k)
{
    if (k < 0 || k >= kFieldCount)
        return;
    selectedField_ = k;

    const QString unit = label1_[k]->text();
    frame1_->setTitle(unit.isEmpty() ? option1_[k]->text() : option1_[k]->text() + " (" + unit + ")");

    // Only the selected field's box is highlighted, and only its option
    // button may stay selected (a load selects field 1 without its button).
    option1Group_->setExclusive(false);
    for (int i = 0; i < kFieldCount; ++i) {
        SetBase(text1_[i], i == k ? QColor(255, 255, 192) : QColor(Qt::white));
        if (i != k)
            option1_[i]->setChecked(false);
    }
    option1Group_->setExclusive(true);

    if (k != 0)
        SetBrowserRange(session_->store.recordCount());
    text2_->setText(QString("#%1 / %2").arg(hscroll1_->value()).arg(browserMaximum_));
    HScroll1_Change();

    if (groupingKeyDown_ && groupingKeyDown_())
        ShowGroupedChart(k);
    else
        ChartField(k);
}

void MainWindow::ShowGroupedChart(int k)
{
    switch (k) {
    case 16: case 23: case 32: ChartFieldTriple(16, 23, 32); break;
    case 17: case 19: ChartFieldPair(17, 19); break;
    case 18: case 20: ChartFieldPair(18, 20); break;
    case 21: case 22: ChartFieldPair(21, 22); break;
    case 44: case 45: case 46: ChartFieldTriple(44, 45, 46); break;
    case 51: case 52: case 53: ChartFieldTriple(51, 52, 53); break;
    case 54: case 55: case 56: ChartFieldTriple(54, 55, 56); break;
    case 57: case 58: case 59: ChartFieldTriple(57, 58, 59); break;
    default: break;  // no group: the chart keeps what it shows
    }
}

void MainWindow::SetBrowserRange(int maximum)
{
    browserMaximum_ = maximum;
    // The scroll bar cannot show a maximum below its minimum of 1; the
    // browser text still names the real maximum.
    const QSignalBlocker quiet(hscroll1_);
    const int position = hscroll1_->value();
    hscroll1_->setMaximum(std::max(1, maximum));
    hscroll1_->setEnabled(maximum > 1);
    if (position != hscroll1_->value())
        HScroll1_Change();
}

void MainWindow::HScroll1_Change()
{
    text2_->setText(QString("#%1 / %2").arg(hscroll1_->value()).arg(browserMaximum_));
    if (browserMaximum_ > 0)
        ShowRecord(hscroll1_->value());
}

void MainWindow::ShowRecord(int n)
{
    if (n < 1 || n > RecordStore::kCapacity)
        return;
    const TelemetryRecord& record = session_->store.slot(n);
    for (int i = 0; i < kFieldCount; ++i)
        if (auto text = RenderFieldValue(i, record.values[static_cast<std::size_t>(i)], decimalSeparator_))
            text1_[i]->setText(Latin1(*text));
    label4_->setText("RX Timestamp: " + Latin1(record.rxTimestamp));
    label7_->setText(Latin1(record.linkHeader));
    const std::string span = TimeSpanText(session_->store);
    if (!span.empty())
        label3_->setText(Latin1(span));
}

void MainWindow::ChartField(int k)
{
    if (session_->store.recordCount() == 0)
        return;
    mschart1_->ChartField(session_->store, k, option1_[k]->text(), check1_->isChecked());
    ShowRecord(1);
}

void MainWindow::ChartFieldPair(int a, int b)
{
    mschart1_->ChartGroup(session_->store, {a, b}, {option1_[a]->text(), option1_[b]->text()});
    ShowRecord(1);
}

void MainWindow::ChartFieldTriple(int a, int b, int c)
{
    mschart1_->ChartGroup(session_->store, {a, b, c}, {option1_[a]->text(), option1_[b]->text(), option1_[c]->text()});
    ShowRecord(1);
}

QString MainWindow::Winsock_State(int state)
{
    const auto display = DisplayOfState(state);
    if (!display)
        return {};
    SetLamp(display->lamp.red, display->lamp.green, display->lamp.blue);
    return QString::fromLatin1(display->text.data(), static_cast<qsizetype>(display->text.size()));
}

void MainWindow::MnuInfo_Click()
{
    if (!info_)
        info_ = new InfoWindow(this);
    info_->show();
    info_->raise();
    info_->activateWindow();
}

void MainWindow::SetLamp(int red, int green, int blue)
{
    QPalette palette = shape10_->palette();
    palette.setColor(QPalette::Window, QColor(red, green, blue));
    shape10_->setPalette(palette);
}

void MainWindow::AppendFrameLog(std::string_view line)
{
    frameLog_->Append(line);
}

void MainWindow::SetBrowserMaximum(std::int32_t maximum)
{
    SetBrowserRange(maximum);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A right click selects an option button as a left click would; the
    // button being down then asks for the field's group chart.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const int k = option1Group_->id(qobject_cast<QAbstractButton*>(watched));
        if (k >= 0) {
            option1_[k]->setChecked(true);
            Option1_Click(k);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Ends the program at once, even in the middle of a load: the load
    // sees the flag at its next frame and returns.
    closing_ = true;
    event->accept();
    QApplication::quit();
}

}  // namespace orva::ui
