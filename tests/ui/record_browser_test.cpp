/*
 * Exercises the record browser on its own and inside the window fixture. The standalone tests
 * drive its scroll bar with keys and with programmatic moves, and watch the Moved signal and the
 * "#n / max" text. The window tests check that chart commands, the go-to box and the status line
 * leave or move the shown record as expected. They also check that the CSV export writes one row
 * per record, and that bar charts keep a margin and a side-by-side layout.
 */
#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "config/limits_file.h"
#include "tests/ui/window_fixture.h"
#include "ui/eliding_line_edit.h"
#include "ui/message_log.h"
#include "ui/parameter_chart.h"
#include "ui/record_browser.h"

namespace orva::test {
namespace {

TEST(RecordBrowser, KeysStepThroughTheRecords)
{
    ui::RecordBrowser browser;
    // Positions run from 1 to the maximum, as the Home key below shows.
    browser.SetMaximum(180);
    browser.show();
    QScrollBar* bar = browser.scrollBar();
    // The bar gets focus so the key clicks below reach it.
    bar->setFocus();
    QSignalSpy moved(&browser, &ui::RecordBrowser::Moved);
    struct Step {
        Qt::Key key;
        int position;
    };
    // A page is 18 records here: PageUp takes 179 to 161 and PageDown takes 2 to 20; Home goes to
    // 1, not 0.
    const std::vector<Step> steps = {
        {Qt::Key_End, 180}, {Qt::Key_Left, 179},    {Qt::Key_PageUp, 161}, {Qt::Key_Home, 1},
        {Qt::Key_Right, 2}, {Qt::Key_PageDown, 20}, {Qt::Key_Left, 19},
    };
    for (const Step& step : steps) {
        QTest::keyClick(bar, step.key);
        EXPECT_EQ(browser.position(), step.position) << step.key;
        // takeLast also checks that every key emitted Moved with the new position.
        EXPECT_EQ(moved.takeLast().at(0).toInt(), step.position);
    }
    EXPECT_EQ(browser.findChild<QLineEdit*>("Text2")->text(), "#19 / 180");
}

TEST(RecordBrowser, MovingByProgramIsNotAnnounced)
{
    ui::RecordBrowser browser;
    browser.SetMaximum(10);
    QSignalSpy moved(&browser, &ui::RecordBrowser::Moved);
    // MoveTo moves the bar and the text but emits no Moved, as the empty spy shows.
    browser.MoveTo(7);
    EXPECT_EQ(browser.position(), 7);
    EXPECT_EQ(browser.findChild<QLineEdit*>("Text2")->text(), "#7 / 10");
    EXPECT_TRUE(moved.isEmpty());
    browser.SetMaximum(5);  // the position had to move: that is announced
    EXPECT_EQ(moved.takeLast().at(0).toInt(), 5);
}

class BrowsingTest : public WindowTest {
protected:
    // Strips the "RX Timestamp: " prefix so the label can be compared with a record's receive
    // time.
    QString Shown() const { return LabelText("Label4").mid(QString("RX Timestamp: ").size()); }
    // Record numbers are 1-based, as every slot(n) call here uses them.
    QString TimeOf(int n) const { return QString::fromStdString(window->model().records().slot(n).rxTimestamp); }
    void GoTo(const QString& text)
    {
        auto* box = Find<QLineEdit>("GoTo");
        box->setText(text);
        // Return in the box runs the go-to, as the operator does it.
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(BrowsingTest, NoChartCommandMovesTheBrowser)
{
    OpenKiss({SampleLog("day.kss", 40)});
    // Each command starts from a different record, 12 to 17, so a command that moved the browser
    // back to an earlier position would also be caught.
    const std::vector<std::function<void()>> commands = {
        [&] { window->model().ChooseField(11); },
        [&] {
            // groupingKey is set only around this choice, so the commands after it run without it.
            groupingKey = true;
            window->model().ChooseField(17);
            groupingKey = false;
        },  // a pair
        [&] { window->model().ChooseField(44, true); },  // a triple
        [&] { Find<QCheckBox>("Check1")->click(); },  // "B"
        [&] { ChooseAxis(1); },  // time
        [&] { ChooseAxis(0); },  // records
    };
    for (std::size_t c = 0; c < commands.size(); ++c) {
        Browser()->setValue(12 + static_cast<int>(c));
        commands[c]();
        EXPECT_EQ(Browser()->value(), 12 + static_cast<int>(c)) << c;
        EXPECT_EQ(Text2(), QString("#%1 / 40").arg(12 + c)) << c;
        EXPECT_EQ(Shown(), TimeOf(12 + static_cast<int>(c))) << c;
    }
}

TEST_F(BrowsingTest, SwitchingBarsAndLineKeepsTheRecordShown)
{
    OpenKiss({SampleLog("day.kss", 40)});
    Browser()->setValue(12);
    Find<QCheckBox>("Check1")->click();
    EXPECT_EQ(Browser()->value(), 12);
    EXPECT_EQ(Shown(), TimeOf(12));
    EXPECT_FALSE(window->chart().bars());
}

TEST_F(BrowsingTest, GoToTakesRecordNumbersAndTimes)
{
    OpenKiss({SampleLog("day.kss", 40)});  // one frame every 10 s from 08:00:00
    GoTo("25");
    EXPECT_EQ(Browser()->value(), 25);
    EXPECT_EQ(Shown(), TimeOf(25));
    GoTo("2022-08-18 08:01:31");
    // Record n is received (n-1)*10 s after 08:00:00, so 08:01:31 falls to record 10 at 08:01:30,
    // and 08:02 below falls to record 13.
    EXPECT_EQ(Browser()->value(), 10);
    GoTo("08:02");
    EXPECT_EQ(Browser()->value(), 13);
    EXPECT_EQ(Text2(), "#13 / 40");
    GoTo("soon");
    // An unreadable text leaves the browser where it was and explains why in the status line.
    EXPECT_EQ(Browser()->value(), 13);
    EXPECT_TRUE(Text4().contains("neither a record number nor a time")) << Text4().toStdString();
}

// What a go-to text means, and the wording, are the model's (telemetry_model_test.cpp).
TEST_F(BrowsingTest, GoToSaysWhyNoRecordIsShown)
{
    // Before any log is opened there is nothing to browse, and the text reads "#0 / 0".
    GoTo("5");
    EXPECT_EQ(Text4(), "there are no records to go to");
    EXPECT_EQ(Text2(), "#0 / 0");

    OpenKiss({SampleLog("day.kss", 40)});  // one frame every 10 s from 2022-08-18 08:00:00
    Browser()->setValue(30);
    GoTo("999");
    // An out-of-range number leaves the browser on 30.
    EXPECT_EQ(Browser()->value(), 30);
    EXPECT_EQ(Text4(), "999 is beyond the last record (1-40)");
    // The form with T and Z reaches the same record as the plain form in the previous test.
    GoTo("2022-08-18T08:01:31Z");
    EXPECT_EQ(Browser()->value(), 10);
    EXPECT_TRUE(Text4().startsWith("#10: 2022-08-18 08:01:30")) << Text4().toStdString();
}

TEST_F(BrowsingTest, AGoToErrorStandsInRedUntilTheNextGoTo)
{
    OpenKiss({SampleLog("day.kss", 40)});
    window->show();
    auto* status = Find<ui::ElidingLineEdit>("Text4");
    auto* standing = Find<ui::ElidingLineEdit>("StatusError");
    auto textColour = [&] { return status->palette().color(QPalette::Text); };
    // The red is derived from the status field's own background, so the check follows the palette
    // in use.
    const QColor red = ui::ErrorColour(status->palette().color(QPalette::Base));

    GoTo("999");
    EXPECT_EQ(Text4(), "999 is beyond the last record (1-40)");
    EXPECT_EQ(textColour(), red);
    EXPECT_FALSE(standing->isVisible());  // not twice

    // A message of another kind is shown; the error stands beside it, in red.
    std::string manyWrong;
    // Each of the 25 lines is skipped, which gives a message that is not an error and replaces the
    // go-to error in Text4.
    for (int line = 0; line < 25; ++line)
        manyWrong += "CPU = 1, 2, 3, 4\n";
    window->SetLimits(ParseLimits(manyWrong, "limits.ini"));
    EXPECT_EQ(Text4(), "limits: 25 lines skipped, see the Info tab");
    EXPECT_NE(textColour(), red);
    EXPECT_TRUE(standing->isVisible());
    EXPECT_EQ(standing->text(), "999 is beyond the last record (1-40)");
    EXPECT_EQ(standing->palette().color(QPalette::Text), red);

    // A go-to that succeeds hides the standing error.
    GoTo("5");
    EXPECT_EQ(Text4(), "#5: " + TimeOf(5));
    EXPECT_FALSE(standing->isVisible());
}

TEST_F(BrowsingTest, TheCsvExportWritesTheRecordsThereAre)
{
    auto rows = [&](const std::string& path) {
        const std::string text = ReadFile(path);
        // Each record gives one line after the header, so a header-only file counts 0.
        return std::count(text.begin(), text.end(), '\n') - 1;  // less the header
    };
    // A log without frames still gets a CSV file, named after it, with no rows.
    OpenKiss({QString::fromStdString(dir.Write("none.kss", "no frames here"))});
    window->WriteCsvFile();
    EXPECT_EQ(rows(dir.File("none.csv")), 0);

    for (int frames : {1, 7}) {
        const QString log = SampleLog("day" + std::to_string(frames) + ".kss", frames);
        OpenKiss({log});
        window->WriteCsvFile();
        EXPECT_EQ(rows(dir.File("day" + std::to_string(frames) + ".csv")), frames);
    }
}

TEST_F(BrowsingTest, ChartsKeepTheirDataClearOfLegendAndFrame)
{
    OpenKiss({SampleLog("day.kss", 30)});
    window->model().ChooseField(16, true);  // the three board temperatures, as bars
    ui::ParameterChart& chart = window->chart();
    chart.resize(700, 300);
    chart.replot();
    // The legend must lie wholly outside the plotting rectangle.
    EXPECT_FALSE(chart.plot().legend->outerRect().intersects(chart.plot().axisRect()->rect()));

    // A margin above and below the values.
    double low = 1e9, high = -1e9;
    for (int s = 0; s < 3; ++s)
        for (double v : chart.seriesValues(s)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // The top may exceed the highest value by at most 5.1% of the span from min(0, low) to high:
    // values 20 to 40 allow an upper bound between 40 and 42.04. The lower bound must sit below
    // zero or the lowest value, whichever is less.
    EXPECT_LT(chart.plot().yAxis->range().upper, high + (high - std::min(0.0, low)) * 0.051);
    EXPECT_GT(chart.plot().yAxis->range().upper, high);
    EXPECT_LT(chart.plot().yAxis->range().lower, std::min(0.0, low));

    // The three bars of one record stand side by side.
    std::vector<double> left;
    for (int s = 0; s < 3; ++s) {
        auto* bars = qobject_cast<QCPBars*>(chart.plot().plottable(s));
        ASSERT_NE(bars, nullptr);
        // This is the pixel x of each series' first bar; strictly increasing x means the three
        // bars sit next to each other, not on top of one another.
        left.push_back(bars->dataPixelPosition(0).x());
    }
    EXPECT_LT(left[0], left[1]);
    EXPECT_LT(left[1], left[2]);
}

}  // namespace
}  // namespace orva::test
