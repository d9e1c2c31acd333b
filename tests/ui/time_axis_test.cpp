/*
 * Checks the parameter chart's time axis and the grid's limit colours, mostly on stores built here
 * and charted directly. On the time axis a not-a-number point stands in each gap between passes,
 * so the line breaks. Tick labels carry a date only when the data crosses midnight. Records
 * appended later extend the chart without a rebuild. Through the main window (the WindowTest
 * fixture), the tests also cover the readout and click on the time axis, limit colours, limit
 * lines, the count of red records, and statistics over the range in view.
 */
#include <QComboBox>
#include <QTest>

#include "decoder/limits.h"
#include "examples/sample_data.h"
#include "tests/ui/window_fixture.h"
#include "timebase/timestamp_text.h"
#include "ui/eliding_line_edit.h"
#include "ui/field_grid.h"
#include "ui/parameter_chart.h"

namespace orva::test {
namespace {

using namespace std::chrono;
using ui::ParameterChart;

// Three passes of 20 frames, 10 s apart, with 95 minutes between passes;
// the first starts at `start`.
RecordStore ThreePasses(sys_seconds start)
{
    // Sixty frames in passes of 20 give exactly three passes, so two gaps lie between them.
    samples::SampleShape shape;
    shape.frames = 60;
    shape.framesPerPass = 20;
    shape.start = start;
    RecordStore store;
    for (int i = 0; i < shape.frames; ++i) {
        TelemetryRecord& record = *store.AppendSlot();
        // The chart takes each record's time from this text, not from a separate field, so the
        // suffix must match what the decoder writes.
        record.rxTimestamp = FormatTimestamp(samples::SampleTime(shape, i)) + ".000 UTC";
        // Each pass ramps the same way, because `%` and `*` bind left to right: for example, i =
        // 25 gives 40 + 5 × 0.1 = 40.5.
        record.values[16] = 40 + i % 20 * 0.1;
    }
    return store;
}

TEST(TimeAxis, LinesBreakBetweenPassesAndBarsStandAtTheirTimes)
{
    RecordStore store = ThreePasses(sys_days{year{2022} / 8 / 18} + hours{8});
    ParameterChart chart;
    chart.resize(700, 300);
    chart.ChartField(store, 16, "CDH Temperature", false);  // a line
    chart.SetAxis(store, ParameterChart::Axis::Time);
    EXPECT_EQ(chart.axis(), ParameterChart::Axis::Time);
    // The gap threshold is derived from the 10 s frame spacing, so any step longer than
    // kGapSpacings spacings counts as a break.
    EXPECT_DOUBLE_EQ(chart.gapSeconds(), ParameterChart::kGapSpacings * 10);
    // Three passes leave two 95-minute gaps, and each exceeds the threshold.
    EXPECT_EQ(chart.lineBreaks(), 2);
    // The data: a not-a-number halfway into each gap, the values at their times.
    const auto* graph = qobject_cast<QCPGraph*>(chart.plot().plottable(0));
    ASSERT_NE(graph, nullptr);
    // The 60 records plus one not-a-number point per break give 62 points.
    EXPECT_EQ(graph->dataCount(), 62);
    int gaps = 0;
    for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd(); ++point)
        gaps += std::isnan(point->value);
    EXPECT_EQ(gaps, 2);
    const double first = static_cast<double>(
        sys_seconds{sys_days{year{2022} / 8 / 18} + hours{8}}.time_since_epoch().count());
    // Keys on the time axis are Unix seconds, so the first point sits at the first record's time
    // exactly.
    EXPECT_DOUBLE_EQ(graph->data()->constBegin()->key, first);

    // A record appended later keeps the rule, and the chart is not rebuilt.
    const int rebuilds = chart.rebuilds();
    // 14:00 is hours after the third pass ends, so the new point opens a third gap.
    store.AppendSlot()->rxTimestamp = "2022-08-18 14:00:00.000 UTC";
    // Extend must handle the new record in place, and the unchanged rebuild count shows it did.
    EXPECT_TRUE(chart.Extend(store));
    EXPECT_EQ(chart.rebuilds(), rebuilds);
    EXPECT_EQ(chart.lineBreaks(), 3);

    // Back along the records: no breaks, keys are record numbers.
    chart.SetAxis(store, ParameterChart::Axis::Records);
    // Switching back removes every not-a-number point, because consecutive record numbers never
    // form a gap.
    EXPECT_EQ(chart.lineBreaks(), 0);
    // Record numbers start at 1, not 0.
    EXPECT_DOUBLE_EQ(qobject_cast<QCPGraph*>(chart.plot().plottable(0))->data()->constBegin()->key, 1.0);
}

TEST(TimeAxis, TicksCarryDatesOnlyAcrossMidnight)
{
    // A start at 22:00 plus three passes spread over hours ends past midnight, while 08:00 stays
    // within the day.
    const std::vector<std::pair<sys_seconds, bool>> cases = {
        {sys_days{year{2022} / 8 / 18} + hours{8}, false},
        {sys_days{year{2022} / 8 / 18} + hours{22}, true},  // the passes run into the next day
    };
    for (const auto& [start, dated] : cases) {
        const RecordStore store = ThreePasses(start);
        ParameterChart chart;
        chart.resize(700, 300);
        // The axis is set before the field here, the reverse of the first test, so both orders
        // must end in the same chart.
        chart.SetAxis(store, ParameterChart::Axis::Time);
        chart.ChartField(store, 16, "CDH Temperature", true);
        // The tick labels exist only after a replot has laid the axis out.
        chart.replot();
        const QVector<QString> labels = chart.plot().xAxis->tickVectorLabels();
        ASSERT_FALSE(labels.isEmpty());
        const bool anyDate = std::any_of(labels.begin(), labels.end(),
                                         [](const QString& l) { return l.contains("2022-08-"); });
        EXPECT_EQ(anyDate, dated) << labels.join(" | ").toStdString();
    }
}

class TimeAxisWindowTest : public WindowTest {};

TEST_F(TimeAxisWindowTest, ReadoutAndClickOnTheTimeAxis)
{
    // The CHART_AXIS setting must reach both the chart and its combo box.
    window->ApplySettings(ParseConfIni("CHART_AXIS = TIME\n"), QString::fromStdString(dir.path() + "/"));
    EXPECT_EQ(Find<QComboBox>("ChartAxis")->currentText(), "time");
    OpenKiss({SampleLog("day.kss", 30)});
    window->model().ChooseField(16);
    window->show();
    ParameterChart& chart = window->chart();
    ASSERT_EQ(chart.axis(), ParameterChart::Axis::Time);
    chart.replot();
    // This is the key the readout names as record 13, at 08:02:00.
    const double key = static_cast<double>(
        sys_seconds{sys_days{year{2022} / 8 / 18} + hours{8} + seconds{120}}.time_since_epoch().count());  // record 13
    // The point is placed at the key's pixel column and halfway down the plot area.
    const QPoint at(static_cast<int>(chart.plot().xAxis->coordToPixel(key)), chart.plotArea().center().y());
    const QString readout = chart.ReadoutAt(at);
    // The readout gives the UTC time, the record number, the field name and the value; only the
    // prefix and unit are checked, because the value's digits depend on the sample.
    EXPECT_TRUE(readout.startsWith("2022-08-18 08:02:00 UTC  #13  CDH Temperature ")) << readout.toStdString();
    EXPECT_TRUE(readout.endsWith(" C")) << readout.toStdString();

    // A left click on a point moves the record browser to that record.
    QTest::mouseClick(&chart.plot(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Browser()->value() == 13; }));  // once no double click can follow
    // Text2 shows the browser's position as "#n / total".
    EXPECT_EQ(Text2(), "#13 / 30");
}

TEST_F(TimeAxisWindowTest, LimitsColourTheBoxesDrawLinesAndAreCounted)
{
    Limits limits;
    // The four values are red low, yellow low, yellow high, red high, as the FieldGridLimits test
    // below confirms band by band.
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};  // Bus Voltage
    // With no low limits, only the high ones apply, and a red high of 1 puts every sample value
    // above it.
    limits.fields[16] = {std::nullopt, std::nullopt, 0.0, 1.0};  // CDH Temperature: every sample is red
    window->SetLimits(limits);
    OpenKiss({SampleLog("day.kss", 12)});
    // Text4 reports how many loaded records cross any red limit; all 12 cross field 16's.
    EXPECT_EQ(Text4(), "12 of 12 records are beyond a red limit");

    auto colourOf = [&](int field) { return Text1(field)->palette().color(QPalette::Base); };
    // The value box's Base colour shows the band of the shown record's value.
    EXPECT_EQ(colourOf(16), ui::FieldGrid::kRedLimit);
    EXPECT_EQ(colourOf(11), QColor(Qt::white));  // the sample's bus voltage is fine

    window->model().ChooseField(16);
    EXPECT_EQ(colourOf(16), ui::FieldGrid::kRedLimit);  // the limit colour wins ...
    EXPECT_TRUE(Find("Option1_16")->font().bold());  // ... the caption shows the selection
    EXPECT_FALSE(Find("Option1_11")->font().bold());
    int lines = 0;
    for (int i = 0; i < window->chart().plot().itemCount(); ++i)
        lines += window->chart().plot().item(i)->objectName() == "limit";
    // The two lines match the two limits set for field 16; the two unset low limits draw none.
    EXPECT_EQ(lines, 2);
    window->model().ChooseField(11);
    // Within its limits, the charted field's box takes the selection colour instead.
    EXPECT_EQ(colourOf(11), ui::FieldGrid::kSelected);
}

TEST(FieldGridLimits, BelowBetweenAndAbove)
{
    Limits limits;
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};
    ui::FieldGrid grid;
    grid.SetLimits(&limits);
    // One value per band: below red low, between red and yellow low, inside, between yellow and
    // red high, above red high.
    const std::vector<std::pair<double, QColor>> cases = {
        {6.9, ui::FieldGrid::kRedLimit},    {7.2, ui::FieldGrid::kYellowLimit}, {8.0, QColor(Qt::white)},
        {8.5, ui::FieldGrid::kYellowLimit}, {8.7, ui::FieldGrid::kRedLimit},
    };
    for (const auto& [value, colour] : cases) {
        TelemetryRecord record;
        record.values[11] = value;
        // '.' is the decimal separator the grid renders with.
        grid.ShowValues(record, '.');
        EXPECT_EQ(grid.valueBox(11)->palette().color(QPalette::Base), colour) << value;
    }
}

TEST_F(TimeAxisWindowTest, StatisticsOfTheRecordsInView)
{
    RecordStore store;
    // All three records share one timestamp, so only their record numbers tell them apart.
    for (double v : {1.0, 2.0, 6.0}) {
        TelemetryRecord& record = *store.AppendSlot();
        record.rxTimestamp = "2022-08-18 08:00:00.000 UTC";
        record.values[11] = v;
    }
    ParameterChart chart;
    chart.ChartField(store, 11, "Bus Voltage", true);
    // The mean of 1, 2 and 6 is 9 / 3 = 3, and whole numbers print without decimals.
    EXPECT_EQ(chart.ViewStatistics(), "min 1  max 6  mean 3");
    // On the records axis the keys are 1, 2 and 3, so the range 0.5 to 2.5 holds records 1 and 2,
    // and their mean is 1.5.
    chart.plot().xAxis->setRange(0.5, 2.5);  // the first two in view
    EXPECT_EQ(chart.ViewStatistics(), "min 1  max 2  mean 1.5");
}

}  // namespace
}  // namespace orva::test
