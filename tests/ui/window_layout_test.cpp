#include <QDialog>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "decoder/field_catalogue.h"
#include "decoder/render_field_value.h"
#include "tests/ui/window_fixture.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/parameter_chart.h"
#include "ui/record_browser.h"

namespace orva::test {
namespace {

class WindowLayoutTest : public WindowTest {
protected:
    // Where a control stands in the window's client area.
    QRect InClient(const QString& name) const
    {
        QWidget* widget = Find(name);
        QWidget* client = Find("client");
        return QRect(widget->mapTo(client, QPoint(0, 0)), widget->size());
    }
    QRect OnScreen(const QString& name) const
    {
        QWidget* widget = Find(name);
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    void ShowAt(const QRect& available)
    {
        window->PlaceOnScreen(available);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }
};

TEST_F(WindowLayoutTest, AtItsDefaultSizeEveryControlStandsInItsPlace)
{
    ShowAt(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(Find("client")->size(), QSize(730, 829));
    const std::vector<std::pair<QString, QRect>> places = {
        {"Check5", {8, 8, 81, 17}},        {"Shape10", {104, 12, 17, 9}},   {"Label2", {128, 8, 345, 17}},
        {"SSTab1", {8, 32, 721, 393}},     {"Label7", {8, 432, 121, 17}},   {"Label3", {144, 432, 321, 17}},
        {"Label4", {472, 432, 249, 17}},   {"Frame1", {8, 456, 721, 329}},  {"MSChart1", {16, 472, 705, 305}},
        {"ProgressBar1", {8, 784, 721, 17}}, {"Command1", {8, 800, 33, 21}}, {"HScroll1", {640, 800, 89, 25}},
        // Moved to make room for the go-to box and a counter that fits "#50000 / 50000":
        {"Text4", {48, 800, 432, 19}},     {"GoTo", {484, 800, 64, 19}},    {"Text2", {552, 800, 81, 19}},
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ(InClient(name), place) << name.toStdString();
    // The grid on its tab page, as drawn up.
    EXPECT_EQ(Find("Option1_0")->geometry(), QRect(8, 8, 121, 17));
    EXPECT_EQ(Find("Text1_0")->geometry(), QRect(136, 8, 49, 19));
    EXPECT_EQ(Find("Label1_63")->geometry(), QRect(192, 344, 33, 17));
    // "B" has the title row's corner, clear of the chart and its labels.
    EXPECT_FALSE(InClient("Check1").intersects(InClient("MSChart1")));
}

TEST_F(WindowLayoutTest, SmallScreensKeepTheBottomLineInView)
{
    // Available areas below a task bar; 1920x1080 at 150 % is 1280x720 logical pixels.
    for (const QRect& available : {QRect(0, 0, 1366, 728), QRect(0, 0, 1280, 680), QRect(0, 0, 1024, 520)}) {
        ShowAt(available);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << available.height();
        for (const char* name : {"HScroll1", "Text2", "Text4", "Command1", "GoTo"})
            EXPECT_TRUE(available.contains(OnScreen(name))) << name << " at " << available.height();
        EXPECT_GE(Find("Frame1")->height(), 170);  // shrunk to a usable chart, not below
        EXPECT_LT(Find("Frame1")->height(), 329);
        // Where even the smallest chart does not fit, the middle scrolls.
        const bool fits = Find<QScrollArea>("Page")->viewport()->height() >= Find("PageContent")->minimumHeight();
        EXPECT_EQ(Find<QScrollArea>("Page")->verticalScrollBar()->isVisible(), !fits);
        EXPECT_EQ(fits, available.height() > 700) << available.height();  // 1366x768 needs no scrolling
        window->hide();
    }
}

TEST_F(WindowLayoutTest, TheWindowAndTheAboutWindowOpenCentred)
{
    const QRect available(100, 50, 1366, 728);
    ShowAt(available);
    // Before the first show the title bar's height is a guess.
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(window->frameGeometry().center().y() - available.center().y()), titleBar / 2 + 1);

    window->ShowAbout();
    auto* about = window->findChild<QDialog*>("Info");
    ASSERT_NE(about, nullptr);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(std::abs(about->geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(about->geometry().center().y() - screen.center().y()), 2);
}

TEST_F(WindowLayoutTest, ExtraRoomGoesToTheChart)
{
    ShowAt(QRect(0, 0, 1920, 1200));
    const QSize chart = Find("Frame1")->size();
    const QRect grid = InClient("SSTab1");
    window->resize(window->width() + 300, window->height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(Find("Frame1")->size(), chart + QSize(300, 200));
    EXPECT_EQ(InClient("SSTab1"), grid);
    EXPECT_EQ(InClient("HScroll1").right(), Find("client")->width() - 2);  // as at the default size
    EXPECT_EQ(InClient("HScroll1").top(), Find("client")->height() - 29);
}

TEST_F(WindowLayoutTest, TheLongestValuesShowTheirStartOrAreElidedWithATooltip)
{
    // For each field, the longest text it can produce from a set of raw readings.
    const std::vector<double> candidates = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 127, -128, 255, 32767, -32768,
                                            65535, 2147483647.0, -2147483648.0, 4294967295.0, 1234.56789};
    TelemetryRecord longest;
    for (int i = 0; i < kFieldCount; ++i) {
        std::size_t best = 0;
        for (double raw : candidates) {
            const auto text = RenderFieldValue(i, raw * (i >= 11 && i <= 32 ? 0.001 : 1), '.');
            if (text && text->size() > best) {
                best = text->size();
                longest.values[static_cast<std::size_t>(i)] = raw * (i >= 11 && i <= 32 ? 0.001 : 1);
            }
        }
    }
    ui::FieldGrid grid;
    grid.ShowCaptions();
    grid.ShowValues(longest, '.');
    grid.show();
    QApplication::processEvents();
    int elided = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        ui::ElidingLineEdit* box = grid.valueBox(i);
        if (box->elided()) {
            ++elided;
            EXPECT_EQ(box->toolTip(), box->text()) << i;
        } else {
            EXPECT_EQ(box->cursorPosition(), 0) << i;  // the view starts at the first character
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->TextRoom()) << i;
        }
    }
    EXPECT_GT(elided, 0);  // 4294967295 does not fit a box, even narrow
    EXPECT_TRUE(grid.valueBox(50)->elided());  // GPS time: ten digits and more
    EXPECT_EQ(grid.valueBox(50)->text().toStdString(), *RenderFieldValue(50, longest.values[50], '.'));  // whole for the report
}

TEST_F(WindowLayoutTest, OneCaptionFaceThroughoutTheGrid)
{
    const QString family = Find("Option1_0")->font().family();
    for (int i = 1; i < kFieldCount; ++i)
        EXPECT_EQ(Find(QString("Option1_%1").arg(i))->font().family(), family) << i;
}

TEST_F(WindowLayoutTest, TheStatusLineKeepsItsWholeTextInItsTooltip)
{
    ShowAt(QRect(0, 0, 1920, 1080));
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    const QString longPath = "/home/operator/ground-station/archive/2026/december/passes/" + QString(40, 'x') + ".csv has been written";
    status->setText(longPath);
    EXPECT_TRUE(status->elided());
    EXPECT_EQ(status->toolTip(), longPath);
    EXPECT_EQ(status->text(), longPath);
    status->setText("short");
    EXPECT_FALSE(status->elided());
    EXPECT_TRUE(status->toolTip().isEmpty());
}

TEST_F(WindowLayoutTest, TheStatusLineShortensOnlyThePathOfALongMessage)
{
    ShowAt(QRect(0, 0, 1920, 1080));
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    const QString path = "/home/operator/ground-station/archive/2026/december/passes/" + QString(40, 'x') + ".png";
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
        status->SetTextShorteningPart(text, path);
        const QString shown = status->shownText();
        EXPECT_TRUE(status->elided()) << text.toStdString();
        EXPECT_LE(status->fontMetrics().horizontalAdvance(shown), status->TextRoom()) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.before + path.left(3))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(".png" + c.after)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(status->text(), text);
        EXPECT_EQ(status->toolTip(), text);
    }
}

TEST_F(WindowLayoutTest, AStatusTooLongEvenWithItsPathShortenedLosesItsEnd)
{
    ShowAt(QRect(0, 0, 1920, 1080));
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    const QString path = "/data/" + QString(60, 'p') + ".csv";
    const QString words = " could not be written: " + QString("the disk said no ").repeated(6);
    status->SetTextShorteningPart(path + words, path);
    const QString shown = status->shownText();
    EXPECT_TRUE(shown.startsWith("/data/ppp")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(status->toolTip(), path + words);

    status->SetTextShorteningPart("/data/day.csv has been written", "/data/day.csv");  // room enough: whole
    EXPECT_EQ(status->shownText(), "/data/day.csv has been written");
    EXPECT_FALSE(status->elided());
    EXPECT_TRUE(status->toolTip().isEmpty());
}

TEST_F(WindowLayoutTest, TheCounterFitsTheLargestStore)
{
    auto* counter = Find<ui::ElidingLineEdit>("Text2");
    window->recordBrowser().SetMaximum(RecordStore::kCapacity);
    window->recordBrowser().MoveTo(RecordStore::kCapacity);
    EXPECT_EQ(counter->text(), "#50000 / 50000");
    EXPECT_FALSE(counter->elided());
}

}  // namespace
}  // namespace orva::test
