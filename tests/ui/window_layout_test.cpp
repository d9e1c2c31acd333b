/*
 * Checks the main window's layout at the screen and window sizes it is made for. Every field's
 * longest or widest text must show whole, each caption and value box must be in view without
 * overlaps, and the plot must keep at least 400 × 180 pixels. Header texts must not be cut in any
 * live state, and the connection lamp must show each state's colour. The tests also check that the
 * window fits the work area and that extra room goes to the chart. Other tests cover the desktop's
 * dark palette and a large font, and how the status line elides long messages while keeping them
 * whole in its tooltip. WindowLayoutTest supplies geometry helpers that work in window
 * coordinates; LongestTexts and CutValues produce and check the texts.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>

#include <QAbstractScrollArea>

#include <cmath>

#include "config/limits_file.h"
#include "decoder/field_catalogue.h"
#include "decoder/render_field_value.h"
#include "tests/support/gtest_qtry.h"
#include "tests/ui/window_fixture.h"
#include "ui/alarm_banner.h"
#include "ui/connection_lamp.h"
#include "ui/eliding_label.h"
#include "ui/eliding_line_edit.h"
#include "ui/live_status.h"
#include "ui/field_grid.h"
#include "ui/parameter_chart.h"
#include "ui/record_browser.h"
#include "ui/widest_values.h"

namespace orva::test {
namespace {

// The helpers measure in window coordinates, except InClient, which measures against the central
// widget, and OnScreen, which measures in global coordinates.
class WindowLayoutTest : public WindowTest {
protected:
    // Where a control stands in the window.
    QRect InWindow(const QWidget* widget) const
    {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }
    QRect InWindow(const QString& name) const { return InWindow(Find(name)); }
    QRect InClient(const QString& name) const
    {
        QWidget* widget = Find(name);
        return QRect(widget->mapTo(window->centralWidget(), QPoint(0, 0)), widget->size());
    }
    QRect OnScreen(const QString& name) const
    {
        QWidget* widget = Find(name);
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    QRect ClientArea() const { return InWindow(window->centralWidget()); }
    // PlaceOnScreen sets the geometry before the first show. Waiting for exposure and then
    // processing events lets the layouts settle before anything is measured.
    void ShowAt(const QRect& available)
    {
        window->PlaceOnScreen(available);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }
    // The window as the window manager leaves it: shown, then given its size.
    void ShowSized(const QSize& size)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->resize(size);
        QApplication::processEvents();
    }
    // The plot's axis rectangle, in the window.
    QRect PlotArea() const
    {
        // plotArea is given in the chart's coordinates, so only its top-left corner is mapped into
        // the window.
        const QRect plot = window->chart().plotArea();
        return QRect(window->chart().mapTo(window.get(), plot.topLeft()), plot.size());
    }
    // A widget is in view when the window shows all of it: inside the client
    // area and inside every scrolling viewport it stands in.
    bool InView(const QWidget* widget) const
    {
        if (!widget->isVisible())
            return false;
        const QRect place = InWindow(widget);
        // Every scrolling ancestor up to the window must contain the whole widget in its viewport,
        // because a box half scrolled out of view counts as hidden.
        for (const QWidget* up = widget->parentWidget(); up && up != window.get(); up = up->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(up)
                && !InWindow(static_cast<const QAbstractScrollArea*>(up)->viewport()).contains(place))
                return false;
        return ClientArea().contains(place);
    }
};

// The lowest and highest reading of each kind.
std::pair<double, double> ReadingRange(const FieldInfo& field)
{
    switch (field.reading) {
    case Reading::U8: return {0, 255};
    case Reading::S8: return {-128, 127};
    case Reading::U16: return {0, 65535};
    case Reading::S16: return {-32768, 32767};
    case Reading::U32: return {0, 4294967295.0};
    case Reading::S32: return {-2147483648.0, 2147483647.0};
    case Reading::Bit: return {0, 1};
    // LowBits covers `bit` bits, for example bit 3 gives 0 to 7.
    case Reading::LowBits: return {0, (1 << field.bit) - 1};
    }
    return {0, 0};
}

// The texts each field can show that are longest: its state names, or
// what the format makes of readings at the ends of the field's range
// (scaled where the scale is all the formula does), with four decimals.
std::vector<std::vector<std::string>> LongestTexts()
{
    // Each field collects its state names first. A field rendered only as states stops there; any
    // other field adds renderings of its lowest, highest and middle readings.
    std::vector<std::vector<std::string>> texts(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i) {
        const FieldInfo& field = FieldCatalogue()[static_cast<std::size_t>(i)];
        auto& mine = texts[static_cast<std::size_t>(i)];
        for (const FieldState& state : field.states)
            mine.emplace_back(state.text);
        if (field.rendering == Rendering::States)
            continue;
        const auto [lowest, highest] = ReadingRange(field);
        for (const double raw : {lowest, highest, (lowest + highest) / 2}) {
            // Times multiplies by the scale and Milli by the scale × 1000; any other formula keeps
            // the raw reading.
            const double value = field.formula == Formula::Times ? raw * field.scale
                : field.formula == Formula::Milli                ? raw * field.scale * 1000
                                                                 : raw;
            // Fixed-point values get ".5678" on their whole part to show four decimals with the
            // sign kept: for example, -12.3 becomes -12.5678 and 0 becomes 0.5678.
            const double shown = field.rendering == Rendering::FixedPoint
                ? std::trunc(value) + std::copysign(0.5678, value)
                : value;
            // A value the renderer declines is skipped.
            if (const auto text = RenderFieldValue(i, shown, '.'))
                mine.push_back(*text);
        }
    }
    texts[50].push_back("4294967295");  // GPS time: ten digits
    return texts;
}

// Puts each text in its box and says which boxes do not show it whole.
std::vector<std::string> CutValues(ui::MainWindow& window, const std::vector<std::vector<std::string>>& texts)
{
    std::vector<std::string> cut;
    for (int i = 0; i < kFieldCount; ++i) {
        auto* box = window.findChild<ui::ElidingLineEdit*>(QString("Text1_%1").arg(i));
        for (const std::string& text : texts[static_cast<std::size_t>(i)]) {
            box->setText(QString::fromStdString(text));
            // A box counts as cut if it elided the text or if the text's pixel width exceeds the
            // box's room for text.
            if (box->elided() || box->fontMetrics().horizontalAdvance(box->text()) > box->TextRoom())
                cut.push_back(std::to_string(i) + ": " + text);
        }
    }
    return cut;
}

struct WindowSize {
    const char* name;
    QSize size;  // empty: the size the window opens at
};

class WholeValuesTest : public WindowLayoutTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(WholeValuesTest, TheLongestTextOfEveryFieldShowsWhole)
{
    // An empty size means the size the window opens at, so the window is placed in the whole
    // available area.
    if (GetParam().size.isEmpty())
        ShowAt(window->screen()->availableGeometry());
    else
        ShowSized(GetParam().size);
    // Comparing with an empty vector makes a failure print every cut "field: text".
    EXPECT_EQ(CutValues(*window, LongestTexts()), std::vector<std::string>{});
    // The widest each field's format can produce, as the grid reckons it.
    std::vector<std::vector<std::string>> widest(kFieldCount);
    for (int i = 0; i < kFieldCount; ++i)
        for (const QString& text : ui::WidestValueTexts(i, '.'))
            widest[static_cast<std::size_t>(i)].push_back(text.toStdString());
    EXPECT_EQ(CutValues(*window, widest), std::vector<std::string>{});
}

TEST_P(WholeValuesTest, EveryRecordOfTheSampleShowsWhole)
{
    if (GetParam().size.isEmpty())
        ShowAt(window->screen()->availableGeometry());
    else
        ShowSized(GetParam().size);
    OpenKiss({SampleLog("sample.kss", 180)});
    ASSERT_EQ(window->recordBrowser().maximum(), 180);
    std::vector<std::string> cut;
    // All 180 sample records are shown in turn, and each value box is checked after each one.
    for (int n = 1; n <= window->recordBrowser().maximum(); ++n) {
        window->model().Show(n);
        for (int i = 0; i < kFieldCount; ++i)
            if (Find<ui::ElidingLineEdit>(QString("Text1_%1").arg(i))->elided())
                cut.push_back(std::to_string(n) + "/" + std::to_string(i) + ": " + Text1(i)->text().toStdString());
    }
    EXPECT_EQ(cut, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Sizes, WholeValuesTest,
                         ::testing::Values(WindowSize{"AtStart", {}}, WindowSize{"At1366x768", {1366, 768 - 30 - 25}},
                                           WindowSize{"At1920x1080", {1920, 1080 - 30 - 25}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Work areas less a 25 px title bar, from the smallest the window is made for up.
class RoomTest : public WindowLayoutTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(RoomTest, AllFieldsAndAUsefulChartAreInViewTogether)
{
    ShowSized(GetParam().size);
    // A chart with records: its time labels take their room below the plot.
    OpenKiss({SampleLog("sample.kss", 180)});
    std::vector<QRect> taken;
    for (int i = 0; i < kFieldCount; ++i) {
        for (const QString& name : {QString("Option1_%1").arg(i), QString("Text1_%1").arg(i)}) {
            QWidget* widget = Find(name);
            EXPECT_TRUE(InView(widget)) << name.toStdString();
            // Each widget is compared with all the captions and boxes placed before it, so any two
            // that overlap fail.
            for (const QRect& other : taken)
                EXPECT_FALSE(other.intersects(InWindow(widget))) << name.toStdString() << " overlaps another";
            taken.push_back(InWindow(widget));
        }
    }
    const QRect plot = PlotArea();
    EXPECT_GE(plot.width(), 400);
    EXPECT_GE(plot.height(), 180);
    EXPECT_TRUE(ClientArea().contains(plot));
    for (const QRect& field : taken)
        EXPECT_FALSE(field.intersects(InWindow(Find("Frame1"))));
    // The lines around them stay in view too.
    for (const char* name : {"HScroll1", "Text2", "Text4", "Command1", "GoTo", "Label4", "Check1", "ChartAxis"})
        EXPECT_TRUE(InView(Find(name))) << name;
    // "B" and the axis choice stand clear of the plot.
    EXPECT_FALSE(InWindow("Check1").intersects(plot));
    EXPECT_FALSE(InWindow("ChartAxis").intersects(plot));
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, RoomTest,
                         ::testing::Values(WindowSize{"At1024x570", {1024, 570 - 25}},
                                           // Inside openbox's frame in a work area of 1024x570.
                                           WindowSize{"At1016x534", {1016, 534}},
                                           WindowSize{"At1280x680", {1280, 680 - 25}},
                                           WindowSize{"At1366x738", {1366, 738 - 25}},
                                           WindowSize{"At1920x1050", {1920, 1050 - 25}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The header's texts that are cut: narrower than they need, or beyond the window's edge.
std::vector<std::string> CutHeaderTexts(const QWidget& window)
{
    std::vector<std::string> cut;
    // Empty texts and hidden widgets are skipped, since they show nothing to cut.
    const auto check = [&](const QWidget* widget, const QString& text) {
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        const auto* eliding = qobject_cast<const ui::ElidingLabel*>(widget);
        if (text.isEmpty() || !widget->isVisible())
            return;
        // A text is cut if an eliding label elided it, if the widget is narrower than its size
        // hint, or if the widget reaches past the window's edge.
        if ((eliding && eliding->elided()) || widget->width() < widget->sizeHint().width()
            || !window.rect().contains(place))
            cut.push_back(widget->objectName().toStdString() + ": " + text.toStdString());
    };
    // Only labels and buttons inside LiveStatus and RecordHeader are checked.
    for (const char* part : {"LiveStatus", "RecordHeader"}) {
        const auto* header = window.findChild<QWidget*>(part);
        for (const QLabel* label : header->findChildren<QLabel*>())
            check(label, label->text());
        for (const QAbstractButton* button : header->findChildren<QAbstractButton*>())
            check(button, button->text());
    }
    return cut;
}

TEST_F(WindowLayoutTest, EveryHeaderTextShowsWholeInEveryLiveState)
{
    ShowSized({1016, 534});  // inside openbox's frame on a 1024x600 screen
    OpenKiss({SampleLog("sample.kss", 180)});
    auto* status = Find<ui::LiveStatus>("LiveStatus");
    status->toggle()->setChecked(true);
    const QStringList details = {"Connection lost; retrying in 3600 s", "50000 frames, last 86399 s ago",
                                 "The remote host closed the connection", "The server reset the connection"};
    std::vector<std::string> cut;
    // All 10 states with each of the 4 longest details make 40 combinations, each checked after
    // the layouts have settled.
    for (int state = 0; state <= 9; ++state)
        for (const QString& detail : details) {
            status->ShowState(state);
            status->ShowDetail(detail);
            QApplication::processEvents();  // the layouts have their say
            for (const std::string& text : CutHeaderTexts(*window))
                cut.push_back(std::to_string(state) + " " + text);
        }
    EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(WindowLayoutTest, TheLampShowsTheColourOfEveryState)
{
    ShowSized({1016, 534});
    auto* status = Find<ui::LiveStatus>("LiveStatus");
    QWidget* lamp = Find("Shape10");
    for (int state = 0; state <= 9; ++state) {
        status->ShowState(state);
        QApplication::processEvents();
        const Rgb expected = DisplayOfState(state)->lamp;
        ASSERT_TRUE(lamp->isVisible());
        ASSERT_TRUE(window->rect().contains(QRect(lamp->mapTo(window.get(), QPoint(0, 0)), lamp->size())));
        const QImage picture = lamp->grab().toImage();
        // The lamp's middle pixel is compared by colour name (#rrggbb), so alpha is ignored.
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        EXPECT_EQ(middle.name(), QColor(expected.red, expected.green, expected.blue).name()) << state;
    }
}

// The bundled sample with the example limits, as the operator first sees them.
class SampleWithLimitsTest : public WindowLayoutTest {
protected:
    // ORVA_SOURCE_DIR is joined to the path at compile time by literal concatenation.
    void SetUp() override { window->SetLimits(ReadLimits(ORVA_SOURCE_DIR "/examples/limits.ini").limits); }
    void OpenSample() const
    {
        // OpenAtStart opens the files the way files named at start are opened, and ends with
        // LoadFinished like any other load.
        OpenAndWait(*window,
                    [this] { window->OpenAtStart(QStringList{ORVA_SOURCE_DIR "/examples/2026-12-12_orva.kss"}); });
        ASSERT_GT(window->recordBrowser().maximum(), 0);
        QApplication::processEvents();
    }
};

TEST_F(SampleWithLimitsTest, InsideOpenboxsFrameOnA1024x600ScreenThePlotIsUseful)
{
    ShowSized({1016, 534});
    OpenSample();
    const QRect plot = PlotArea();
    EXPECT_GE(plot.width(), 400);
    EXPECT_GE(plot.height(), 180);
    EXPECT_EQ(CutHeaderTexts(*window), std::vector<std::string>{});
}

TEST_F(SampleWithLimitsTest, AnAlarmBannerLeavesTheChartBesideTheGrid)
{
    ShowSized({1016, 534});
    OpenSample();
    const QRect before = PlotArea();
    AlarmEvent alarm;
    alarm.state = AlarmState::RedHigh;
    alarm.text = "ALARM 2026-12-12T08:14:05.000Z EPS Board Temp 43.583 C RED_HIGH (red high 43.5)";
    auto* banner = Find<ui::AlarmBanner>("AlarmBanner");
    window->model().Raise(alarm);
    alarm.state = AlarmState::YellowHigh;
    // A second alarm makes the banner show its Acknowledge all button too, the widest the banner
    // gets.
    window->model().Raise(alarm);  // a second, and "Acknowledge all"
    QApplication::processEvents();
    ASSERT_TRUE(banner->isVisible());
    const QRect after = PlotArea();
    EXPECT_EQ(Find<QSplitter>("GridAndChart")->orientation(), Qt::Horizontal);
    EXPECT_GE(after.width(), 400);
    // The banner and the fields it pushes over the chart cost height, not half the plot.
    EXPECT_GE(after.height(), before.height() / 2) << before.height();
    for (int i = 0; i < kFieldCount; ++i)
        EXPECT_TRUE(InView(Find(QString("Text1_%1").arg(i)))) << i;
}

// Where the window manager frames the window itself (under openbox on X11).
TEST_F(SampleWithLimitsTest, WhereTheWindowManagerPutsTheWindowThePlotIsUseful)
{
    // Only the X11 platform has a window manager to frame the window; offscreen runs skip.
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs a window manager";
    ShowAt(window->screen()->availableGeometry());
    // The window counts as framed once its frame geometry differs from its client geometry.
    QTRY_VERIFY(window->frameGeometry() != window->geometry());  // framed
    QTest::qWait(200);  // the frame fitted into the work area
    OpenSample();
    const QRect plot = PlotArea();
    EXPECT_GE(plot.width(), 400) << window->width() << "x" << window->height();
    EXPECT_GE(plot.height(), 180) << window->width() << "x" << window->height();
    EXPECT_EQ(CutHeaderTexts(*window), std::vector<std::string>{});
}

TEST_F(WindowLayoutTest, SmallScreensKeepTheWholeFrameAndTheBottomLineInView)
{
    // Available areas below a task bar; 1920x1080 at 150 % is 1280x720 logical pixels.
    for (const QRect& available :
         {QRect(0, 0, 1366, 728), QRect(0, 0, 1280, 680), QRect(0, 0, 1024, 570), QRect(0, 0, 1024, 520)}) {
        ShowAt(available);
        // The frame, title bar included, must lie inside the available area.
        EXPECT_TRUE(available.contains(window->frameGeometry())) << available.height();
        for (const char* name : {"HScroll1", "Text2", "Text4", "Command1", "GoTo"})
            EXPECT_TRUE(available.contains(OnScreen(name))) << name << " at " << available.height();
        // Hiding the window lets the next ShowAt place it afresh in the smaller area.
        window->hide();
    }
}

TEST_F(WindowLayoutTest, TheWindowFillsTheWorkAreaAndTheAboutWindowOpensCentred)
{
    // Inside the offscreen screen, which no window outgrows.
    const QRect available = window->screen()->availableGeometry().adjusted(30, 20, -40, -30);
    ShowAt(available);
    EXPECT_TRUE(available.contains(window->frameGeometry()));
    // Before the first show the frame is a guess: the window fills most of the area.
    EXPECT_GE(window->width(), available.width() - 20);
    EXPECT_GE(window->height(), available.height() - 80);

    window->ShowAbout();
    auto* about = window->findChild<QDialog*>("Info");
    ASSERT_NE(about, nullptr);
    const QRect screen = window->screen()->availableGeometry();
    // The About dialog centres on the screen's available area, not on the window, within 2 px.
    EXPECT_LE(std::abs(about->geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(about->geometry().center().y() - screen.center().y()), 2);
}

TEST_F(WindowLayoutTest, ExtraRoomGoesToTheChart)
{
    ShowSized({1600, 1000});
    const QSize chart = Find("Frame1")->size();
    const QRect grid = InClient("Telemetry");
    window->resize(window->width() + 300, window->height() + 200);
    QApplication::processEvents();
    // The chart frame takes all of the added 300 × 200 px, while the grid keeps its place and
    // width.
    EXPECT_EQ(Find("Frame1")->size(), chart + QSize(300, 200));
    EXPECT_EQ(InClient("Telemetry").topLeft(), grid.topLeft());
    EXPECT_EQ(InClient("Telemetry").width(), grid.width());
    // The bottom line stays at the bottom, the browser at the right edge.
    const QRect client = Find("client")->rect();
    // The record browser stays within 8 px of the client area's right and bottom edges.
    EXPECT_LE(client.right() - InClient("HScroll1").right(), 8);
    EXPECT_LE(client.bottom() - InClient("HScroll1").bottom(), 8);
}

// The desktop's palette or font, set on the application before the window
// is built, as a desktop session sets them.
class DesktopLookTest : public ::testing::Test {
protected:
    // The window goes first, and only then are the application's palette and font restored, so
    // later tests start from the saved look.
    ~DesktopLookTest() override
    {
        window.reset();
        QApplication::setPalette(savedPalette_);
        QApplication::setFont(savedFont_);
    }
    // The window is built only after a test has changed the application's look, so it must pick
    // the look up at construction.
    void Build()
    {
        window = std::make_unique<ui::MainWindow>();
        window->ApplySettings(ConfIni{}, QString::fromStdString(dir.path() + "/"));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->resize(1366, 768 - 30 - 25);
        QApplication::processEvents();
    }
    void Load()
    {
        // SampleKissLog with a default shape writes the standard sample.
        const QString log = QString::fromStdString(dir.Write("sample.kss", samples::SampleKissLog({})));
        window->SetOpenDialog([log](const QString&) { return std::optional<QStringList>(QStringList{log}); });
        OpenAndWait(*window, [this] { window->OpenKissFiles(); });
    }
    template <typename T = QWidget>
    T* Find(const QString& name) const
    {
        // Unlike WindowTest's Find, a missing widget here returns null without a failed
        // expectation.
        return window->findChild<T*>(name);
    }

    TempDir dir;
    std::unique_ptr<ui::MainWindow> window;

private:
    QPalette savedPalette_ = QApplication::palette();
    QFont savedFont_ = QApplication::font();
};

// HSL lightness runs from 0 (black) to 1 (white).
double Lightness(const QColor& colour) { return colour.toHsl().lightnessF(); }

TEST_F(DesktopLookTest, ValuesStayReadableOnADarkPalette)
{
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, QColor(40, 40, 44));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    Build();
    Limits limits;
    // A yellow high of 1 puts the sample's roughly 8.3 V in yellow, and a red high of 1 puts the
    // 3.3 V reading in red.
    limits.fields[11].yellowHigh = 1;  // Bus Voltage, about 8.3 V in the sample
    limits.fields[12].redHigh = 1;  // 3.3V Voltage
    window->SetLimits(limits);
    Load();
    window->model().ChooseField(20);  // highlighted
    ASSERT_GT(window->recordBrowser().maximum(), 0);
    for (int i = 0; i < kFieldCount; ++i) {
        const QPalette palette = Find<QLineEdit>(QString("Text1_%1").arg(i))->palette();
        const double contrast = std::abs(Lightness(palette.color(QPalette::Text))
                                         - Lightness(palette.color(QPalette::Base)));
        // The light text on the dark base gives (230 + 230) / 2 / 255 − (44 + 40) / 2 / 255 ≈ 0.90
        // − 0.16 = 0.74, while white text on a light box would fail 0.5.
        EXPECT_GE(contrast, 0.5) << i;
    }
    // The plain boxes keep the desktop's dark base; the coloured ones keep their colours.
    EXPECT_EQ(Find<QLineEdit>("Text1_0")->palette().color(QPalette::Base), QColor(40, 40, 44));
    EXPECT_EQ(Find<QLineEdit>("Text1_11")->palette().color(QPalette::Base), ui::FieldGrid::kYellowLimit);
    EXPECT_EQ(Find<QLineEdit>("Text1_12")->palette().color(QPalette::Base), ui::FieldGrid::kRedLimit);
    EXPECT_EQ(Find<QLineEdit>("Text1_20")->palette().color(QPalette::Base), ui::FieldGrid::kSelected);
    // The plot takes the desktop's colours too: no white sheet in a dark window.
    QCustomPlot& plot = window->chart().plot();
    // 713 px is 768 less 30 and 25, as in Build; the replot after it makes the grab show the
    // current colours.
    window->resize(1366, 713);
    plot.replot();
    // Pixel column 2 lies left of the y axis, so it shows the plot's background.
    EXPECT_EQ(plot.grab().toImage().pixelColor(2, plot.height() / 2), QColor(40, 40, 44));  // left of the axis
    EXPECT_EQ(plot.xAxis->tickLabelColor(), QColor(230, 230, 230));
    EXPECT_EQ(plot.yAxis->basePen().color(), QColor(230, 230, 230));
}

TEST_F(DesktopLookTest, ALargeFontClipsNothingInTheGrid)
{
    QFont large = QApplication::font();
    large.setPointSizeF(14);
    QApplication::setFont(large);
    Build();
    Load();
    // The large font's line height is the least any caption or value box may have.
    const int textHeight = QFontMetrics(large).height();
    // On a laptop screen, and on the smallest, where the grid may scroll.
    for (const QSize size : {QSize(1366, 768 - 30 - 25), QSize(1024, 570 - 25)}) {
        window->resize(size);
        QApplication::processEvents();
        for (int i = 0; i < kFieldCount; ++i) {
            auto* caption = Find<QRadioButton>(QString("Option1_%1").arg(i));
            QFont bold = caption->font();
            bold.setBold(true);
            // Room for the caption in bold too, which is how the charted one shows.
            EXPECT_GE(caption->width(),
                      caption->sizeHint().width() - caption->fontMetrics().horizontalAdvance(caption->text())
                          + QFontMetrics(bold).horizontalAdvance(caption->text()))
                << i << " at " << size.width();
            EXPECT_GE(caption->height(), textHeight) << i;
            auto* box = Find<ui::ElidingLineEdit>(QString("Text1_%1").arg(i));
            EXPECT_GE(box->height(), textHeight) << i;
            EXPECT_FALSE(box->elided()) << i << ": " << box->text().toStdString() << " at " << size.width();
            auto* unit = Find<QLabel>(QString("Label1_%1").arg(i));
            EXPECT_GE(unit->width(), unit->sizeHint().width()) << i;
        }
    }
    EXPECT_EQ(CutValues(*window, LongestTexts()), std::vector<std::string>{});
}

TEST_F(WindowLayoutTest, OneCaptionFaceThroughoutTheGrid)
{
    // Field 0's caption font family is the reference for all the others.
    const QString family = Find("Option1_0")->font().family();
    for (int i = 1; i < kFieldCount; ++i)
        EXPECT_EQ(Find(QString("Option1_%1").arg(i))->font().family(), family) << i;
}

TEST_F(WindowLayoutTest, TheStatusLineKeepsItsWholeTextInItsTooltip)
{
    ShowAt(QRect(0, 0, 1920, 1080));
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    // A path over 100 characters long cannot fit in Text4 at 1920 px.
    const QString longPath = "/home/operator/ground-station/archive/2026/december/passes/" + QString(40, 'x')
        + ".csv has been written";
    status->setText(longPath);
    EXPECT_TRUE(status->elided());
    // The tooltip holds the whole text only while it is elided; text() always keeps the whole
    // text.
    EXPECT_EQ(status->toolTip(), longPath);
    EXPECT_EQ(status->text(), longPath);
    status->setText("short");
    EXPECT_FALSE(status->elided());
    EXPECT_TRUE(status->toolTip().isEmpty());
}

TEST_F(WindowLayoutTest, TheStatusLineShortensOnlyThePathOfALongMessage)
{
    ShowSized({1920, 1050 - 25});
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    // A path longer than the status line has room for, whatever the scale.
    QString path = "/home/operator/ground-station/archive/2026/december/passes/";
    // The path grows 10 characters at a time until it is at least twice the line's room, so it is
    // too long at any font size or scale.
    while (status->fontMetrics().horizontalAdvance(path) < 2 * status->TextRoom())
        path += "xxxxxxxxxx";
    path += ".png";
    struct Case {
        QString before;
        QString after;
    };
    const std::vector<Case> cases = {
        {"", " saved (nconvert is not installed: written by this program, beside the .bmp)"},
        {"", " has been written"},
        {"The record store is full (50000 records): frame added to ", " but not decoded"},
    };
    for (const Case& c : cases) {
        const QString text = c.before + path + c.after;
        // Only the path part is shortened, so the words before and after it survive whole.
        status->SetTextShorteningPart(text, path);
        const QString shown = status->shownText();
        EXPECT_TRUE(status->elided()) << text.toStdString();
        EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->TextRoom()) << shown.toStdString();
        // The shortened path keeps its first 3 characters and its ".png" end, with an ellipsis
        // (U+2026) between them.
        EXPECT_TRUE(shown.startsWith(c.before + path.left(3))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(".png" + c.after)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(status->text(), text);
        EXPECT_EQ(status->toolTip(), text);
    }
}

TEST_F(WindowLayoutTest, AStatusTooLongEvenWithItsPathShortenedLosesItsEnd)
{
    ShowSized({1920, 1050 - 25});
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    const QString path = "/data/" + QString(60, 'p') + ".csv";
    QString words = " could not be written: ";
    // The words alone fill the line's room, so even the shortest path cannot leave the whole
    // message room.
    while (status->fontMetrics().horizontalAdvance(words) < status->TextRoom())
        words += "the disk said no ";
    status->SetTextShorteningPart(path + words, path);
    const QString shown = status->shownText();
    EXPECT_TRUE(shown.startsWith("/data/ppp")) << shown.toStdString();
    // When shortening the path is not enough, the start is kept and the end is cut with an
    // ellipsis.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(status->toolTip(), path + words);

    // A text that fits is shown whole, which also clears the elided state and the tooltip left
    // from before.
    status->SetTextShorteningPart("/data/day.csv has been written", "/data/day.csv");  // room enough: whole
    EXPECT_EQ(status->shownText(), "/data/day.csv has been written");
    EXPECT_FALSE(status->elided());
    EXPECT_TRUE(status->toolTip().isEmpty());
}

TEST_F(WindowLayoutTest, AfterAScreenshotTheStatusLineShowsTheStartOfItsMessage)
{
    // Pictures deep enough that the message is longer than the line.
    window->ApplySettings(ConfIni{}, QString::fromStdString(dir.path() + "/"),
                          QString::fromStdString(dir.File("station/archive/screenshots/of/the/december/passes/")));
    // The launcher reports that nothing could be run, so the screenshot is written by the program
    // itself and the message says so.
    window->SetLauncher([](const QString&, const QStringList&) { return false; });
    ShowSized({1024, 570 - 25});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    // The operator's click gives the "S" button the focus; the picture is taken without it.
    QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_TRUE(status->text().contains("nconvert is not installed")) << status->text().toStdString();
    ASSERT_GT(status->fontMetrics().horizontalAdvance(status->text()), status->TextRoom());
    // Not the box being edited, which would scroll to the message's end.
    EXPECT_FALSE(status->hasFocus());
    // A cursor left at 0 keeps the start of the message in view.
    EXPECT_EQ(status->cursorPosition(), 0);
    EXPECT_TRUE(status->elided());
    // The shown text must begin with the screenshot folder's first 4 characters.
    EXPECT_TRUE(status->shownText().startsWith(QString::fromStdString(dir.path()).left(4)))
        << status->shownText().toStdString();
}

TEST_F(WindowLayoutTest, AReadOnlyBoxWithTheFocusShowsTheStartOfANewText)
{
    ShowSized({1024, 570 - 25});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    status->setFocus();  // the operator clicked it to copy a message
    ASSERT_TRUE(status->hasFocus());
    QString text = "/data/day.png saved (nconvert is not installed: written by this program, beside day.bmp)";
    // " and more" is added until the text is at least twice the room, so it must be elided.
    while (status->fontMetrics().horizontalAdvance(text) < 2 * status->TextRoom())
        text += " and more";
    status->SetTextShorteningPart(text, "/data/day.png");
    // Even with the focus, a new text puts the cursor at its start, so the box does not scroll to
    // its end.
    EXPECT_EQ(status->cursorPosition(), 0);
}

TEST_F(WindowLayoutTest, TheCounterFitsTheLargestStore)
{
    auto* counter = Find<ui::ElidingLineEdit>("Text2");
    window->recordBrowser().SetMaximum(RecordStore::kCapacity);
    // The browser at its largest position gives the longest counter text, "#50000 / 50000".
    window->recordBrowser().MoveTo(RecordStore::kCapacity);
    EXPECT_EQ(counter->text(), "#50000 / 50000");
    EXPECT_FALSE(counter->elided());
}

}  // namespace
}  // namespace orva::test
