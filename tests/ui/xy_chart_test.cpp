/*
 * Drives the main window's X-Y chart through three logged passes, 21 records in all, with field 16
 * charted. The records chart's view picks which records the X-Y chart plots, and the X field box
 * changes the horizontal value. A chosen pass narrows the points, hovering over or clicking a
 * point names and selects its record, and limits become straight lines. Expected values are read
 * back from the window's record store rather than written out, so they follow whatever the sample
 * logs hold.
 */
#include <QTest>

#include "tests/ui/window_fixture.h"
#include "ui/pass_list.h"
#include "ui/xy_chart.h"

namespace orva::test {
namespace {

// Three passes: records 1-5, 6-12 and 13-21.
class XyChartTest : public WindowTest {
protected:
    void SetUp() override
    {
        // Five, seven and nine records give the three passes named above, 21 records numbered from
        // 1.
        OpenKiss({SampleLog("a.kss", 5, 8), SampleLog("b.kss", 7, 10), SampleLog("c.kss", 9, 12)});
        window->SelectField(16);  // CDH Temperature
    }
    ui::XyChart& Xy() const { return *Find<ui::XyChart>("XyChart"); }
    double Value(int record, int field) const
    {
        return window->store().slot(record).values[static_cast<std::size_t>(field)];
    }
};

TEST_F(XyChartTest, TheRecordsInViewOfTheChartAgainstTheXField)
{
    // The record axis counts records from 1, so the only whole numbers between 7.5 and 10.5 are 8,
    // 9 and 10.
    window->chart().plot().xAxis->setRange(7.5, 10.5);  // records 8-10
    // Index 2 is X-Y: the checks that follow expect the X-Y chart shown and the records chart
    // hidden.
    ChooseAxis(2);
    EXPECT_TRUE(Xy().isVisibleTo(window.get()));
    EXPECT_FALSE(window->chart().isVisibleTo(window.get()));
    const XyPoints* points = Xy().points();
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->xField(), ui::MainWindow::kDefaultXField);
    ASSERT_EQ(points->series().size(), 1u);
    const auto& series = points->series()[0];
    EXPECT_EQ(series.field, 16);
    ASSERT_EQ(series.records, (std::vector<std::int32_t>{8, 9, 10}));
    for (std::size_t i = 0; i < 3; ++i) {
        // X values are read from field 11, so the default X field checked above is 11.
        EXPECT_EQ(series.x[i], Value(series.records[i], 11));
        EXPECT_EQ(series.y[i], Value(series.records[i], 16));
    }
    // The colour scale spans the times of the records charted.
    const QCPRange times = Xy().colourScale().dataRange();
    EXPECT_DOUBLE_EQ(times.lower, points->firstSeconds());
    EXPECT_DOUBLE_EQ(times.upper, points->lastSeconds());
    EXPECT_NEAR(times.upper - times.lower, 2 * 10.137, 1e-3);

    // Another X field, the same records.
    auto* xField = Find<QComboBox>("ChartXField");
    EXPECT_TRUE(xField->isVisibleTo(window.get()));
    // setCurrentIndex alone does not emit activated, so the test emits it by hand, as a user's
    // choice would.
    xField->setCurrentIndex(21);
    emit xField->activated(21);
    EXPECT_EQ(Xy().points()->xField(), 21);
    EXPECT_EQ(Xy().points()->series()[0].x[0], Value(8, 21));

    // Back to the records: the chart as it was.
    ChooseAxis(0);
    EXPECT_TRUE(window->chart().isVisibleTo(window.get()));
    EXPECT_FALSE(xField->isVisibleTo(window.get()));
    // The records chart kept its view while hidden behind the X-Y chart.
    EXPECT_EQ(window->chart().RecordsInView(), (std::vector<std::int32_t>{8, 9, 10}));
}

TEST_F(XyChartTest, APassClickedInXyShowsThatPass)
{
    ChooseAxis(2);
    // With no zoom set, all 21 records are in view.
    EXPECT_EQ(Xy().points()->series()[0].records.size(), 21u);  // all records in view
    window->ShowPass(window->passList().passes().at(1));
    EXPECT_EQ(Xy().points()->series()[0].records, (std::vector<std::int32_t>{6, 7, 8, 9, 10, 11, 12}));
    // Showing a pass also moves the record browser to the pass's first record, 6.
    EXPECT_EQ(Browser()->value(), 6);
}

TEST_F(XyChartTest, ReadoutAndClickNameTheRecordOfThePoint)
{
    ChooseAxis(2);
    window->show();
    ui::XyChart& xy = Xy();
    xy.replot();
    auto pixel = [&](int record) {
        return QPointF(xy.plot().xAxis->coordToPixel(Value(record, 11)),
                       xy.plot().yAxis->coordToPixel(Value(record, 16)));
    };
    // The point standing furthest from any other: nothing else is near it.
    int loneliest = 0;
    double room = 0;
    for (int r = 1; r <= 21; ++r) {
        double nearest = 1e9;
        for (int other = 1; other <= 21; ++other)
            if (other != r)
                nearest = std::min(nearest, QLineF(pixel(r), pixel(other)).length());
        if (nearest > room) {
            room = nearest;
            loneliest = r;
        }
    }
    ASSERT_GT(room, 2.0);
    const QPoint at = pixel(loneliest).toPoint();
    // pixel() gives coordinates within the plot, and adding the plot's position turns them into
    // the X-Y chart's own coordinates.
    const QString readout = xy.ReadoutAt(at + xy.plot().pos());
    const std::string& received = window->store().slot(loneliest).rxTimestamp;
    // The first 19 characters of the receive time are its date and its time of day to the second.
    EXPECT_TRUE(readout.startsWith(
        QString("#%1  %2 UTC  Bus Voltage ").arg(loneliest).arg(QString::fromStdString(received.substr(0, 19)))))
        << readout.toStdString();
    EXPECT_TRUE(readout.endsWith(" C")) << readout.toStdString();
    QTest::mouseClick(&xy.plot(), Qt::LeftButton, {}, at);
    // qWaitFor keeps processing events until the browser shows the record or the wait runs out.
    EXPECT_TRUE(QTest::qWaitFor([this, loneliest] { return Browser()->value() == loneliest; }));
}

TEST_F(XyChartTest, LimitsDrawLinesAtTheXAndYLimits)
{
    Limits limits;
    // Four values per field, with nullopt for a value not set: four set X values make four
    // vertical lines and two set Y values make two horizontal ones.
    limits.fields[11] = {7.0, 7.4, 8.4, 8.6};  // X: four vertical lines
    limits.fields[16] = {std::nullopt, std::nullopt, 0.0, 1.0};  // Y: two horizontal ones
    window->SetLimits(limits);
    ChooseAxis(2);
    int vertical = 0, horizontal = 0;
    for (int i = 0; i < Xy().plot().itemCount(); ++i)
        if (auto* line = qobject_cast<QCPItemStraightLine*>(Xy().plot().item(i));
            line && line->objectName() == "limit") {
            // A line is vertical when both its points share an x coordinate.
            const bool upright = line->point1->coords().x() == line->point2->coords().x();
            (upright ? vertical : horizontal) += 1;
        }
    EXPECT_EQ(vertical, 4);
    EXPECT_EQ(horizontal, 2);
}

}  // namespace
}  // namespace orva::test
