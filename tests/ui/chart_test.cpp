#include <QStyleHints>
#include <QTest>

#include "tests/ui/window_fixture.h"
#include "ui/category_ticker.h"
#include "ui/parameter_chart.h"

namespace orva::test {
namespace {

using ui::ParameterChart;

class ChartTest : public WindowTest {
protected:
    ParameterChart& chart() { return window->chart(); }
    void ClickField(int k, bool shift = false)
    {
        groupingKey = shift;
        Find<QRadioButton>(QString("Option1_%1").arg(k))->click();
        groupingKey = false;
    }
};

TEST(CategoryTicker, LabelSpacingRule)
{
    for (auto [rows, step] : {std::pair{1, 0}, {100, 0}, {101, 2}, {125, 2}, {175, 4}, {1000, 20}, {50000, 1000}})
        EXPECT_EQ(ui::CategoryTicker::LabelStep(rows), step) << rows;
}

TEST(ParameterChart, RowsAreLabelledWithTheTimeOfDay)
{
    RecordStore store;
    for (const char* time : {"2022-08-18 12:34:56.789", "2022-08-18 12:34:57 UTC", "short"})
        store.AppendSlot()->rxTimestamp = time;
    ParameterChart chart;
    chart.ChartField(store, 11, "Bus Voltage", true);
    EXPECT_EQ(chart.rows(), 3);
    EXPECT_EQ(chart.rowLabel(1), "12:34:56");
    EXPECT_EQ(chart.rowLabel(2), "12:34:57");
    EXPECT_EQ(chart.rowLabel(3), "");
    EXPECT_EQ(chart.labelStep(), 0);
}

TEST_F(ChartTest, LoadChartsFieldOneAndTheBoxSwitchesBarsAndLine)
{
    OpenKiss({SampleLog("day.kss", 175)});
    EXPECT_EQ(chart().fields(), std::vector<int>{1});
    EXPECT_EQ(chart().rows(), 175);
    EXPECT_EQ(chart().labelStep(), 4);
    EXPECT_TRUE(chart().bars());
    EXPECT_EQ(chart().series1PenWidth(), 1);

    ClickField(11);
    EXPECT_EQ(chart().legendTexts(), QStringList{"Bus Voltage"});
    std::vector<double> expected;
    for (int r = 1; r <= 175; ++r)
        expected.push_back(window->session().store.slot(r).values[11]);
    EXPECT_EQ(chart().seriesValues(0), expected);

    auto* b = Find<QCheckBox>("Check1");
    b->click();
    EXPECT_FALSE(chart().bars());
    EXPECT_EQ(chart().series1PenWidth(), 30);
    EXPECT_EQ(chart().fields(), std::vector<int>{11});
    b->click();
    EXPECT_TRUE(chart().bars());
    EXPECT_EQ(chart().series1PenWidth(), 1);
}

TEST_F(ChartTest, GroupsTheirColoursAndTheColourCarriedIntoSingleCharts)
{
    OpenKiss({SampleLog("day.kss", 20)});
    EXPECT_NE(chart().seriesColour(0), ParameterChart::kSteelBlue);

    ClickField(45, true);
    EXPECT_EQ(chart().fields(), (std::vector<int>{44, 45, 46}));
    EXPECT_EQ(chart().legendTexts(), (QStringList{"Wheel 1 Temp", "Wheel 2 Temp", "Wheel 3 Temp"}));
    EXPECT_EQ(chart().seriesColour(0), ParameterChart::kSteelBlue);
    EXPECT_EQ(chart().seriesColour(1), ParameterChart::kForestGreen);
    EXPECT_EQ(chart().seriesColour(2), ParameterChart::kMaroon);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "Wheel 2 Temp (C)");
    EXPECT_EQ(LabelText("Label4"), "RX Timestamp: 2022-08-18 08:00:00.000 UTC");  // record 1 shown

    ClickField(19, true);
    EXPECT_EQ(chart().fields(), (std::vector<int>{17, 19}));
    ClickField(5, true);  // no group: the chart stays
    EXPECT_EQ(chart().fields(), (std::vector<int>{17, 19}));
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "UHF Temperature (C)");

    ClickField(5);
    EXPECT_EQ(chart().fields(), std::vector<int>{5});
    EXPECT_EQ(chart().seriesColour(0), ParameterChart::kSteelBlue);
}

TEST_F(ChartTest, GroupChartsKeepTheLastSingleChartsStyle)
{
    OpenKiss({SampleLog("day.kss", 20)});
    Find<QCheckBox>("Check1")->click();  // line, thick pen
    ClickField(21, true);
    EXPECT_EQ(chart().fields(), (std::vector<int>{21, 22}));
    EXPECT_FALSE(chart().bars());
    EXPECT_EQ(chart().series1PenWidth(), 30);
}

TEST_F(ChartTest, NoRecordsLeaveEverythingAlone)
{
    window->SelectField(11);
    EXPECT_EQ(chart().rows(), 0);
    EXPECT_EQ(chart().rebuilds(), 0);
    EXPECT_TRUE(LabelText("Label3").isEmpty());
}

TEST_F(ChartTest, AnAppendedRecordGivesWhatARebuildGives)
{
    DecoderSession& session = window->session();
    for (int i = 0; i < 300; ++i) {
        TelemetryRecord& r = *session.store.AppendSlot();
        r.rxTimestamp = "2022-08-18 10:00:" + std::to_string(10 + i % 50);
        r.values[11] = std::sin(i / 10.0) * 3;
    }
    ParameterChart& live = chart();
    live.ChartField(session.store, 11, "Bus Voltage", false);
    const int rebuilds = live.rebuilds();
    for (int i = 0; i < 30; ++i) {  // crosses a change of label spacing (6 -> 7 at 325)
        TelemetryRecord& r = *session.store.AppendSlot();
        r.rxTimestamp = "2022-08-18 11:00:" + std::to_string(10 + i);
        r.values[11] = i == 29 ? -9 : i;
        live.ChartField(session.store, 11, "Bus Voltage", false);
    }
    EXPECT_EQ(live.rebuilds(), rebuilds);  // every frame was appended

    ParameterChart fresh;
    fresh.ChartField(session.store, 11, "Bus Voltage", false);
    EXPECT_EQ(live.seriesValues(0), fresh.seriesValues(0));
    EXPECT_EQ(live.labelStep(), fresh.labelStep());
    EXPECT_EQ(live.rowLabel(330), fresh.rowLabel(330));
    EXPECT_EQ(live.yAxis->range(), fresh.yAxis->range());
    EXPECT_EQ(live.xAxis->range(), fresh.xAxis->range());
    EXPECT_EQ(live.xAxis->tickLabelRotation(), fresh.xAxis->tickLabelRotation());

    // A new load is a new record set: rebuilt, not appended.
    session.store.ResetCount();
    session.store.AppendSlot();
    live.ChartField(session.store, 11, "Bus Voltage", false);
    EXPECT_EQ(live.rebuilds(), rebuilds + 1);
    EXPECT_EQ(live.rows(), 1);
}

TEST_F(ChartTest, ReadoutNamesRecordTimeAndValue)
{
    OpenKiss({SampleLog("day.kss", 10)});
    ClickField(2);
    window->show();
    ParameterChart& c = chart();
    c.replot();
    const QPoint third(static_cast<int>(c.xAxis->coordToPixel(3)), c.axisRect()->center().y());
    const QString readout = c.ReadoutAt(third);
    EXPECT_EQ(readout, "2022-08-18 08:00:20 UTC  #3  Last Pkt received 2 min");
    EXPECT_EQ(c.ReadoutAt(QPoint(-5, -5)), "");
    EXPECT_EQ(c.toolTip(), "graphical value");
}

// A double click resets the zoom; its first click must not count as a click
// that moves the record browser.
TEST_F(ChartTest, ADoubleClickShowsAllRecordsAndLeavesTheBrowserAlone)
{
    // A short interval keeps the wait for a click that must not come short.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(100);
    struct Restore {
        QStyleHints* hints;
        int interval;
        ~Restore() { hints->setMouseDoubleClickInterval(interval); }
    } restore{hints, interval};

    OpenKiss({SampleLog("day.kss", 30)});
    ClickField(2);
    window->show();
    ParameterChart& c = chart();
    const QCPRange all = c.xAxis->range();
    c.xAxis->setRange(8, 20);
    c.replot();
    const QPoint thirteenth(static_cast<int>(c.xAxis->coordToPixel(13)), c.axisRect()->center().y());
    ASSERT_EQ(c.RecordAt(thirteenth), 13);
    Browser()->setValue(5);

    // What a mouse sends for a double click.
    QTest::mousePress(&c, Qt::LeftButton, {}, thirteenth);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, thirteenth);
    QTest::mousePress(&c, Qt::LeftButton, {}, thirteenth);
    QTest::mouseDClick(&c, Qt::LeftButton, {}, thirteenth);
    QTest::mouseRelease(&c, Qt::LeftButton, {}, thirteenth);
    EXPECT_EQ(c.xAxis->range(), all);
    EXPECT_EQ(Browser()->value(), 5);
    QTest::qWait(3 * hints->mouseDoubleClickInterval());
    EXPECT_EQ(Browser()->value(), 5);
    EXPECT_EQ(Text2(), "#5 / 30");

    c.replot();
    const QPoint eleventh(static_cast<int>(c.xAxis->coordToPixel(11)), c.axisRect()->center().y());
    QTest::mouseClick(&c, Qt::LeftButton, {}, eleventh);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Browser()->value() == 11; }));
    EXPECT_EQ(Text2(), "#11 / 30");
}

TEST_F(ChartTest, DenseBarsAreDrawnAsImpulsesWithTheSameData)
{
    OpenKiss({SampleLog("day.kss", ParameterChart::kMaxDrawnBars + 1)});
    ClickField(11);
    EXPECT_TRUE(chart().bars());
    EXPECT_EQ(chart().seriesValues(0).size(), static_cast<std::size_t>(ParameterChart::kMaxDrawnBars + 1));
    EXPECT_NE(qobject_cast<QCPGraph*>(chart().plottable(0)), nullptr);
}

}  // namespace
}  // namespace orva::test
