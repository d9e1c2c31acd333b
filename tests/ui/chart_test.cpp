/*
 * Tests the parameter chart both as a standalone ParameterChart, CategoryTicker or LineGraph fed
 * straight from a RecordStore, and inside the main window, where a field's radio button picks what
 * is charted and the Check1 box switches between bars and a line. Many tests grow a chart step by
 * step, through repeated ChartField calls or Extend, and compare it with a fresh chart built from
 * the same store. They check that appending, dropping the oldest records and thinning dense data
 * each draw what a rebuild draws. rebuilds() tells an incremental update from a full rebuild.
 * Other tests cover group colours, keeping the zoom, the double-click reset, the hover readout and
 * a pixel comparison of a column-filled line against a stroked one.
 */
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>

#include "tests/ui/window_fixture.h"
#include "ui/category_ticker.h"
#include "ui/line_graph.h"
#include "ui/parameter_chart.h"

namespace orva::test {
namespace {

using ui::ParameterChart;

// Adds to the window fixture a handle on the window's own chart and a way to click a field's
// option button with or without the grouping modifier.
class ChartTest : public WindowTest {
protected:
    // Returns the window's chart, not a separate one, so each check sees exactly what the window
    // displays.
    ParameterChart& chart() { return window->chart(); }
    // While the fixture's groupingKey is set, a click charts the clicked field's whole group:
    // clicking 45 this way charts 44, 45 and 46 below. The flag is cleared afterwards so later
    // plain clicks chart a single field.
    void ClickField(int k, bool shift = false)
    {
        groupingKey = shift;
        // The option buttons are found by object name, so field 11 is the button "Option1_11".
        Find<QRadioButton>(QString("Option1_%1").arg(k))->click();
        groupingKey = false;
    }
};

// Expected steps by row count: 0 for 1 and 100 rows, then 2 at 101 and 125, 4 at 175, 20 at 1000
// and 1000 at 50000. The row count streamed after the check names the failing case.
TEST(CategoryTicker, LabelSpacingRule)
{
    for (auto [rows, step] : {std::pair{1, 0}, {100, 0}, {101, 2}, {125, 2}, {175, 4}, {1000, 20}, {50000, 1000}})
        EXPECT_EQ(ui::CategoryTicker::LabelStep(rows), step) << rows;
}

// A chart built without a window still reads its row labels from each record's rxTimestamp.
TEST(ParameterChart, RowsAreLabelledWithTheTimeOfDay)
{
    // Three records: a full time with milliseconds, one with whole seconds and " UTC", and a text
    // too short to hold a time.
    RecordStore store;
    for (const char* time : {"2022-08-18 12:34:56.789", "2022-08-18 12:34:57 UTC", "short"})
        store.AppendSlot()->rxTimestamp = time;
    ParameterChart chart;
    // The last argument selects bars, as the window tests show by checking bars() after a true.
    chart.ChartField(store, 11, "Bus Voltage", true);
    EXPECT_EQ(chart.rows(), 3);
    // Rows are numbered from 1. Milliseconds and the " UTC" suffix are both dropped from the
    // label, and the short text leaves the third label empty rather than failing.
    EXPECT_EQ(chart.rowLabel(1), "12:34:56");
    EXPECT_EQ(chart.rowLabel(2), "12:34:57");
    EXPECT_EQ(chart.rowLabel(3), "");
    // Three rows fall inside the first band of the spacing rule, so the step is 0.
    EXPECT_EQ(chart.labelStep(), 0);
}

TEST_F(ChartTest, LoadChartsFieldOneAndTheBoxSwitchesBarsAndLine)
{
    // After a 175-frame load the window charts field 1 as bars with a 1-pixel pen. Its label step
    // of 4 is the value the spacing rule gives for 175 rows.
    OpenKiss({SampleLog("day.kss", 175)});
    EXPECT_EQ(chart().fields(), std::vector<int>{1});
    EXPECT_EQ(chart().rows(), 175);
    EXPECT_EQ(chart().labelStep(), 4);
    EXPECT_TRUE(chart().bars());
    EXPECT_EQ(chart().series1PenWidth(), 1);

    // A plain click on field 11 replaces the chart. The series holds values[11] of records 1 to
    // 175 in store order, since the store's slots are numbered from 1.
    ClickField(11);
    EXPECT_EQ(chart().legendTexts(), QStringList{"Bus Voltage"});
    std::vector<double> expected;
    for (int r = 1; r <= 175; ++r)
        expected.push_back(window->store().slot(r).values[11]);
    EXPECT_EQ(chart().seriesValues(0), expected);

    // Check1 switches to a line with a 30-pixel pen and keeps the charted field. A second click
    // brings back bars and the 1-pixel pen.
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
    // A single field's first series starts in a colour other than kSteelBlue; the later checks
    // show that a group's palette changes that.
    OpenKiss({SampleLog("day.kss", 20)});
    EXPECT_NE(chart().seriesColour(0), ParameterChart::kSteelBlue);

    // A grouped click charts the group in a fixed palette order of steel blue, forest green and
    // maroon. The frame title is that of the clicked field with its unit, and the readout label
    // still shows record 1.
    ClickField(45, true);
    EXPECT_EQ(chart().fields(), (std::vector<int>{44, 45, 46}));
    EXPECT_EQ(chart().legendTexts(), (QStringList{"Wheel 1 Temp", "Wheel 2 Temp", "Wheel 3 Temp"}));
    EXPECT_EQ(chart().seriesColour(0), ParameterChart::kSteelBlue);
    EXPECT_EQ(chart().seriesColour(1), ParameterChart::kForestGreen);
    EXPECT_EQ(chart().seriesColour(2), ParameterChart::kMaroon);
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "Wheel 2 Temp (C)");
    EXPECT_EQ(LabelText("Label4"), "RX Timestamp: 2022-08-18 08:00:00.000 UTC");  // record 1 shown

    // The group of 19 is 17 and 19, so a group need not be contiguous.
    ClickField(19, true);
    EXPECT_EQ(chart().fields(), (std::vector<int>{17, 19}));
    ClickField(5, true);  // no group: the chart stays
    EXPECT_EQ(chart().fields(), (std::vector<int>{17, 19}));
    // The frame title changes even though the charted fields stay 17 and 19.
    EXPECT_EQ(Find<QGroupBox>("Frame1")->title(), "UHF Temperature (C)");

    // A plain click after the group charts field 5 alone, in the steel blue that the group's first
    // series used.
    ClickField(5);
    EXPECT_EQ(chart().fields(), std::vector<int>{5});
    EXPECT_EQ(chart().seriesColour(0), ParameterChart::kSteelBlue);
}

// A group charted after the box chose a line inherits the line and the 30-pixel pen, not the bars
// default.
TEST_F(ChartTest, GroupChartsKeepTheLastSingleChartsStyle)
{
    OpenKiss({SampleLog("day.kss", 20)});
    Find<QCheckBox>("Check1")->click();  // line, thick pen
    ClickField(21, true);
    EXPECT_EQ(chart().fields(), (std::vector<int>{21, 22}));
    EXPECT_FALSE(chart().bars());
    EXPECT_EQ(chart().series1PenWidth(), 30);
}

// No file has been opened, so selecting a field leaves the chart with zero rows and zero rebuilds,
// and leaves Label3 blank.
TEST_F(ChartTest, NoRecordsLeaveEverythingAlone)
{
    window->SelectField(11);
    EXPECT_EQ(chart().rows(), 0);
    EXPECT_EQ(chart().rebuilds(), 0);
    EXPECT_TRUE(LabelText("Label3").isEmpty());
}

// Records 1 to 300 are built directly in the window's store; their timestamps cycle through
// seconds 10 to 59 and their values follow a sine wave.
TEST_F(ChartTest, AnAppendedRecordGivesWhatARebuildGives)
{
    RecordStore& store = window->store();
    for (int i = 0; i < 300; ++i) {
        TelemetryRecord& r = *store.AppendSlot();
        r.rxTimestamp = "2022-08-18 10:00:" + std::to_string(10 + i % 50);
        r.values[11] = std::sin(i / 10.0) * 3;
    }
    ParameterChart& live = chart();
    // The rebuild count is read only after this first ChartField, so the loop below must add none.
    live.ChartField(store, 11, "Bus Voltage", false);
    const int rebuilds = live.rebuilds();
    // Each new record is followed by a ChartField of the same field. The chart must treat this as
    // an append. The last value, -9, lies below every earlier one, so the y range must widen on an
    // append too.
    for (int i = 0; i < 30; ++i) {  // crosses a change of label spacing (6 -> 7 at 325)
        TelemetryRecord& r = *store.AppendSlot();
        r.rxTimestamp = "2022-08-18 11:00:" + std::to_string(10 + i);
        r.values[11] = i == 29 ? -9 : i;
        live.ChartField(store, 11, "Bus Voltage", false);
    }
    EXPECT_EQ(live.rebuilds(), rebuilds);  // every frame was appended

    // A chart built once from the final 330 records is the reference. Values, label step, a late
    // label, both axis ranges and the label rotation must all match.
    ParameterChart fresh;
    fresh.ChartField(store, 11, "Bus Voltage", false);
    EXPECT_EQ(live.seriesValues(0), fresh.seriesValues(0));
    EXPECT_EQ(live.labelStep(), fresh.labelStep());
    EXPECT_EQ(live.rowLabel(330), fresh.rowLabel(330));
    EXPECT_EQ(live.plot().yAxis->range(), fresh.plot().yAxis->range());
    EXPECT_EQ(live.plot().xAxis->range(), fresh.plot().xAxis->range());
    EXPECT_EQ(live.plot().xAxis->tickLabelRotation(), fresh.plot().xAxis->tickLabelRotation());

    // A new load is a new record set: rebuilt, not appended.
    store.ResetCount();
    store.AppendSlot();
    live.ChartField(store, 11, "Bus Voltage", false);
    EXPECT_EQ(live.rebuilds(), rebuilds + 1);
    EXPECT_EQ(live.rows(), 1);
}

// ReadoutAt turns a pixel into the text for the record under it: its time, its number after "#"
// and the field's name and value. A point outside the plot gives an empty string.
TEST_F(ChartTest, ReadoutNamesRecordTimeAndValue)
{
    OpenKiss({SampleLog("day.kss", 10)});
    ClickField(2);
    // The window is shown and replotted first because coordToPixel depends on the laid-out axis.
    window->show();
    ParameterChart& c = chart();
    c.replot();
    const QPoint third(static_cast<int>(c.plot().xAxis->coordToPixel(3)), c.plotArea().center().y());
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
    // The system interval is saved, and the Restore object puts it back in its destructor, so a
    // failing ASSERT that returns early still restores it.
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
    // The full range is kept for the final check, then the view is zoomed to records 8 to 20 so
    // that the reset has something to undo.
    const QCPRange all = c.plot().xAxis->range();
    c.plot().xAxis->setRange(8, 20);
    c.replot();
    const QPoint thirteenth(static_cast<int>(c.plot().xAxis->coordToPixel(13)), c.plotArea().center().y());
    // At the zoom, the pixel computed for key 13 must map back to record 13, or the clicks below
    // would target the wrong record.
    ASSERT_EQ(c.RecordAt(thirteenth), 13);
    // The browser is parked on record 5; any single click that slipped through would move it to
    // 13.
    Browser()->setValue(5);
    // Counts each RecordClicked the chart emits, so a delayed single click still shows up.
    QSignalSpy clicked(&c, &ParameterChart::RecordClicked);

    // What a mouse sends for a double click.
    QTest::mousePress(&c.plot(), Qt::LeftButton, {}, thirteenth);
    QTest::mouseRelease(&c.plot(), Qt::LeftButton, {}, thirteenth);
    QTest::mousePress(&c.plot(), Qt::LeftButton, {}, thirteenth);
    QTest::mouseDClick(&c.plot(), Qt::LeftButton, {}, thirteenth);
    QTest::mouseRelease(&c.plot(), Qt::LeftButton, {}, thirteenth);
    // The double click restores the unzoomed range at once and leaves the browser on 5.
    EXPECT_EQ(c.plot().xAxis->range(), all);
    EXPECT_EQ(Browser()->value(), 5);
    // Waits three double-click intervals so that a held-back single click would have fired by now
    // if it had not been dropped.
    QTest::qWait(3 * hints->mouseDoubleClickInterval());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(Browser()->value(), 5);
    EXPECT_EQ(Text2(), "#5 / 30");

    // A later single click on record 11 must still work. It may arrive only after the interval, so
    // the test polls for the browser instead of checking at once.
    c.replot();
    const QPoint eleventh(static_cast<int>(c.plot().xAxis->coordToPixel(11)), c.plotArea().center().y());
    QTest::mouseClick(&c.plot(), Qt::LeftButton, {}, eleventh);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Browser()->value() == 11; }));
    EXPECT_EQ(Text2(), "#11 / 30");
    ASSERT_EQ(clicked.count(), 1);
    // The signal's first argument is the clicked record's number.
    EXPECT_EQ(clicked.front().front().toInt(), 11);
}

// The operator zoomed in on records 8 to 20; what the chart does next must
// leave the view there.
TEST_F(ChartTest, TheZoomStaysAcrossTheStyleBoxAndAGrowingChart)
{
    // Field 11 charted as bars from a 30-record load, then zoomed to records 8 to 20.
    OpenKiss({SampleLog("day.kss", 30)});
    ClickField(11);
    ParameterChart& c = chart();
    const QCPRange zoom(8, 20);
    c.plot().xAxis->setRange(zoom);
    const int rebuilds = c.rebuilds();

    // Each switch of the box is a full rebuild, hence rebuilds + 2, yet the zoom survives both.
    auto* b = Find<QCheckBox>("Check1");
    b->click();  // line
    EXPECT_FALSE(c.bars());
    EXPECT_EQ(c.plot().xAxis->range(), zoom);
    b->click();  // bars again
    EXPECT_TRUE(c.bars());
    EXPECT_EQ(c.plot().xAxis->range(), zoom);
    EXPECT_EQ(c.rebuilds(), rebuilds + 2);
    // The view statistics of the rebuilt chart must equal those of a fresh bar chart given the
    // same zoom.
    EXPECT_EQ(c.ViewStatistics(), [&] {
        ParameterChart same;
        same.ChartField(window->store(), 11, "Bus Voltage", true);
        same.plot().xAxis->setRange(zoom);
        return same.ViewStatistics();
    }());

    // Past kMaxDrawnBars the bars turn into impulses: redrawn, in the same view.
    RecordStore& store = window->store();
    const TelemetryRecord first = store.slot(1);  // a copy: appending moves the slots
    // Copies of record 1 are appended until the count first exceeds kMaxDrawnBars.
    while (store.recordCount() <= ParameterChart::kMaxDrawnBars)
        *store.AppendSlot() = first;
    // Extend reports a change. The first plottable is now a QCPGraph, which draws impulses,
    // instead of bars, and the zoom still holds.
    EXPECT_TRUE(c.Extend(store));
    EXPECT_NE(qobject_cast<QCPGraph*>(c.plot().plottable(0)), nullptr);
    EXPECT_EQ(c.plot().xAxis->range(), zoom);

    // A double click shows everything, and everything follows new records.
    QTest::mouseDClick(&c.plot(), Qt::LeftButton, {}, c.plotArea().center());
    store.AppendSlot();
    c.Extend(store);
    EXPECT_EQ(c.plot().xAxis->range(), QCPRange(0.5, store.recordCount() + 0.5));
}

TEST_F(ChartTest, ARechartOfTheSameFieldKeepsTheZoomWhereTheViewStillFits)
{
    RecordStore store;
    // load empties the store by resetting its count, then fills `records` records with values[11]
    // set to the record's index.
    auto load = [&store](int records) {
        store.ResetCount();
        for (int i = 0; i < records; ++i)
            store.AppendSlot()->values[11] = i;
    };
    const QCPRange zoom(8, 20);
    struct Case {
        int records;  // in the new load
        std::vector<int> fields;  // charted after it
        ParameterChart::View view;
        bool kept;
    };
    // The zoom is kept only when the same single field is charted with View::Keep and the new load
    // still reaches record 20, the zoom's upper end. Every other case, including View::ShowAll,
    // shows all records.
    const std::vector<Case> cases = {
        {40, {11}, ParameterChart::View::Keep, true},
        {20, {11}, ParameterChart::View::Keep, true},  // record 20 is still there
        {15, {11}, ParameterChart::View::Keep, false},  // the view reaches past the records
        {40, {12}, ParameterChart::View::Keep, false},  // another field
        {40, {11, 12}, ParameterChart::View::Keep, false},
        {40, {11}, ParameterChart::View::ShowAll, false},
    };
    // Each case starts from a fresh chart of a 30-record load zoomed to 8 to 20, then reloads and
    // recharts.
    for (const Case& c : cases) {
        ParameterChart chart;
        load(30);
        chart.ChartField(store, 11, "Bus Voltage", true);
        chart.plot().xAxis->setRange(zoom);
        load(c.records);
        if (c.fields.size() == 1)
            chart.ChartField(store, c.fields[0], "", true, c.view);
        else
            chart.ChartGroup(store, c.fields, {"", ""}, c.view);
        // A case that drops the zoom must show 0.5 to records + 0.5; the record count streamed
        // after the check names the failing case.
        EXPECT_EQ(chart.plot().xAxis->range(), c.kept ? zoom : QCPRange(0.5, c.records + 0.5)) << c.records;
    }

    // Along another axis the old view means nothing.
    ParameterChart chart;
    load(30);
    chart.ChartField(store, 11, "Bus Voltage", true);
    chart.plot().xAxis->setRange(zoom);
    // Switching to the time axis changes what x means, so the record-number zoom cannot be kept.
    chart.SetAxis(store, ParameterChart::Axis::Time);
    EXPECT_NE(chart.plot().xAxis->range(), zoom);
}

// A full store lets its oldest records go as new ones come: the chart
// follows without a rebuild and ends where a chart of what is left starts.
TEST_F(ChartTest, TheOldestRecordsLeaveWithoutARebuild)
{
    // fill derives each timestamp from i and sets the value of record 50 to 100, above every sine
    // value.
    auto fill = [](RecordStore& store, int from, int to) {
        for (int i = from; i <= to; ++i) {
            TelemetryRecord& r = *store.AppendSlot();
            r.rxTimestamp = "2022-08-18 10:" + std::to_string(10 + i / 60 % 50) + ":" + std::to_string(10 + i % 50);
            // Record 50 therefore holds the highest value. Once it leaves, the y range must shrink
            // to what a fresh chart of the rest computes.
            r.values[11] = i == 50 ? 100 : std::sin(i / 10.0) * 3;  // the highest value leaves first
        }
    };
    // store holds records 1 to 300; left holds 101 to 330.
    RecordStore store, left;
    fill(store, 1, 300);
    fill(left, 101, 330);  // the same records after 100 left and 30 came
    for (const bool bars : {true, false}) {
        ParameterChart live;
        live.ChartField(store, 11, "Bus Voltage", bars);
        const int rebuilds = live.rebuilds();
        // Extend is given the changed store and 100 as the number of records gone from its front.
        // It must update without a rebuild, for bars and for a line alike.
        EXPECT_TRUE(live.Extend(left, 100));
        EXPECT_EQ(live.rebuilds(), rebuilds);

        ParameterChart fresh;
        fresh.ChartField(left, 11, "Bus Voltage", bars);
        // 330 - 100 = 230 rows, with exactly 230 data points in the first plottable, so the
        // departed points were really removed.
        EXPECT_EQ(live.rows(), 230);
        EXPECT_EQ(live.seriesValues(0), fresh.seriesValues(0));
        EXPECT_EQ(live.plot().plottable(0)->interface1D()->dataCount(), 230);
        EXPECT_EQ(live.rowLabel(1), fresh.rowLabel(1));
        EXPECT_EQ(live.labelStep(), fresh.labelStep());
        EXPECT_EQ(live.plot().yAxis->range(), fresh.plot().yAxis->range());
        EXPECT_EQ(live.ViewStatistics(), fresh.ViewStatistics());
        // Record numbers along the axis count on from the load.
        EXPECT_EQ(live.plot().xAxis->range(), QCPRange(100.5, 330.5));

        // The chart is sized and replotted so that pixels map to keys.
        live.resize(700, 300);
        live.replot();
        const QPoint oldest(static_cast<int>(live.plot().xAxis->coordToPixel(101)), live.plotArea().center().y());
        // The pixel at key 101 is row 1. RecordAt counts rows in the current set while the axis
        // keeps the load's numbering.
        EXPECT_EQ(live.RecordAt(oldest), 1);
    }
}

// Far more records than pixels: the line is drawn from each few records'
// extremes, and a line extended frame by frame draws what a new one does.
TEST(ParameterChart, ADenseLineGrownFrameByFrameDrawsWhatANewOneDraws)
{
    // add derives each value from the record count n: every 97th record is NaN, making gaps, and
    // the rest is a sine scaled by n % 13.
    RecordStore store;
    auto add = [&store](int count) {
        for (int i = 0; i < count; ++i) {
            const int n = store.recordCount();
            store.AppendSlot()->values[11] = n % 97 == 0 ? std::nan("") : std::sin(n / 7.0) * (n % 13);
        }
    };
    // sized lays the chart out at 700×300 before any data is charted. The plot width decides how
    // far the data is thinned, so both charts must share it.
    auto sized = [] {
        auto chart = std::make_unique<ParameterChart>();
        chart->resize(700, 300);
        chart->replot();  // lays the plot out: its width sets the thinning
        return chart;
    };
    add(20000);
    const auto live = sized();
    live->ChartField(store, 11, "Bus Voltage", false);
    // Forty frames, each adding 1 to 3 records, followed by Extend and replot, as during a live
    // reception.
    for (int frame = 0; frame < 40; ++frame) {
        add(1 + frame % 3);
        live->Extend(store);
        live->replot();
    }
    const auto fresh = sized();
    fresh->ChartField(store, 11, "Bus Voltage", false);

    const auto* grown = qobject_cast<QCPGraph*>(live->plot().plottable(0));
    const auto* drawn = qobject_cast<QCPGraph*>(fresh->plot().plottable(0));
    ASSERT_TRUE(grown && drawn);
    // The fresh chart must hold fewer points than three quarters of the records. Otherwise the
    // thinning under test never happened.
    EXPECT_LT(drawn->dataCount(), store.recordCount() * 3 / 4);  // thinned
    ASSERT_EQ(grown->dataCount(), drawn->dataCount());
    for (int i = 0; i < drawn->dataCount(); ++i) {
        const QCPGraphData a = *grown->data()->at(i), b = *drawn->data()->at(i);
        EXPECT_EQ(a.key, b.key) << i;
        // NaN compares unequal to itself, so two NaN values at the same point count as a match.
        EXPECT_TRUE(a.value == b.value || (std::isnan(a.value) && std::isnan(b.value))) << i;
    }
}

// A dense line filled column by column covers, in every pixel column, the
// pixels the stroked line covers: the same to a pixel almost everywhere,
// a few pixels more where a steep segment crosses into the next column.
TEST(LineGraph, ADenseLineFilledByColumnsLooksStroked)
{
    // draw renders 3000 points, either as a LineGraph or as a plain QCPGraph, with antialiasing
    // off and a 1-pixel black pen. It returns the picture and the axis rectangle.
    auto draw = [](bool filled) {
        QCustomPlot plot;
        plot.resize(400, 200);
        QCPGraph* graph = filled ? new ui::LineGraph(plot.xAxis, plot.yAxis) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setAntialiased(false);
        graph->setPen(QPen(Qt::black, 1));
        graph->setAdaptiveSampling(false);  // every fold, as the dense path gets at its densest
        for (int i = 0; i < 3000; ++i)
            graph->addData(i, std::sin(i / 40.0) * 10 + (i * 7919 % 13) - (i % 500 < 3 ? 30 : 0));
        plot.xAxis->setRange(0, 2999);
        plot.yAxis->setRange(-45, 25);
        plot.replot();
        return std::pair{plot.toPixmap(400, 200).toImage(), plot.axisRect()->rect()};
    };
    const auto [filled, area] = draw(true);
    const auto [stroked, sameArea] = draw(false);
    ASSERT_EQ(area, sameArea);
    // run returns the topmost and bottommost dark pixel (gray below 64) in column x, skipping the
    // rows of the axis rectangle's border. It returns (-1, -1) when the column has none.
    auto run = [](const QImage& image, int x, const QRect& inside) {
        int top = -1, bottom = -1;
        for (int y = inside.top() + 1; y < inside.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 64) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        return std::pair{top, bottom};
    };
    int columns = 0, exact = 0;
    // Two columns at each edge are skipped, and so are columns where the stroked line drew
    // nothing.
    for (int x = area.left() + 2; x < area.right() - 2; ++x) {
        const auto [fillTop, fillBottom] = run(filled, x, area);
        const auto [strokeTop, strokeBottom] = run(stroked, x, area);
        if (strokeTop < 0)
            continue;
        ++columns;
        // Every drawn column must agree within 3 pixels at both ends; exact counts the columns
        // that agree within 1 pixel at both ends.
        EXPECT_NEAR(fillTop, strokeTop, 3) << x;
        EXPECT_NEAR(fillBottom, strokeBottom, 3) << x;
        exact += std::abs(fillTop - strokeTop) <= 1 && std::abs(fillBottom - strokeBottom) <= 1;
    }
    // More than half the columns must be drawn, and at least 95% of them exact.
    EXPECT_GT(columns, area.width() / 2);
    EXPECT_GE(exact, columns * 95 / 100);
}

TEST_F(ChartTest, DenseBarsAreDrawnAsImpulsesWithTheSameData)
{
    // One record past kMaxDrawnBars: the chart still reports bars and holds every value, but draws
    // them with a QCPGraph.
    OpenKiss({SampleLog("day.kss", ParameterChart::kMaxDrawnBars + 1)});
    ClickField(11);
    EXPECT_TRUE(chart().bars());
    EXPECT_EQ(chart().seriesValues(0).size(), static_cast<std::size_t>(ParameterChart::kMaxDrawnBars + 1));
    EXPECT_NE(qobject_cast<QCPGraph*>(chart().plot().plottable(0)), nullptr);
}

}  // namespace
}  // namespace orva::test
