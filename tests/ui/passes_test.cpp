/*
 * Drives the window's pass list through the WindowTest fixture. A log of three passes is opened,
 * the pass table is read cell by cell, and rows are clicked with real mouse events. The tests
 * check the table's columns with and without limits. They also check that a click moves the
 * browser, the record text and the chart to the clicked pass on either chart axis.
 */
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "tests/ui/window_fixture.h"
#include "ui/pass_list.h"

namespace orva::test {
namespace {

// Three passes two hours apart, of 5, 7 and 9 frames: records 1-5, 6-12 and 13-21.
class PassesTest : public WindowTest {
protected:
    void OpenThreePasses()
    {
        OpenKiss({SampleLog("a.kss", 5, 8), SampleLog("b.kss", 7, 10), SampleLog("c.kss", 9, 12)});
    }
    // The pass list's table, fetched from the window on each call.
    QTableWidget& Table() const { return window->passList().table(); }
    // Clicks the pass's row in the "Passes" tab, as the operator does.
    void ClickPass(int row)
    {
        // The Passes page is made current first, so the row is on screen when its rectangle is
        // measured and clicked.
        Find<QTabWidget>("SSTab1")->setCurrentWidget(Find<QWidget>("Passes"));
        QTableWidget& table = Table();
        // The click lands at the centre of the row's first cell; visualItemRect gives that
        // rectangle in viewport coordinates, which is why the viewport receives the click.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualItemRect(table.item(row, 0)).center());
    }
};

TEST_F(PassesTest, ALogOfThreePassesListsThreeRows)
{
    OpenThreePasses();
    const QTableWidget& table = Table();
    ASSERT_EQ(table.rowCount(), 3);
    const struct {
        QString start, end, duration, frames;
    } rows[] = {
        {"2022-08-18 08:00:00", "2022-08-18 08:00:40", "0:00:41", "5"},
        {"2022-08-18 10:00:00", "2022-08-18 10:01:00", "0:01:01", "7"},
        {"2022-08-18 12:00:00", "2022-08-18 12:01:20", "0:01:20", "9"},
    };
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(table.item(r, 0)->text(), rows[r].start) << r;
        EXPECT_EQ(table.item(r, 1)->text(), rows[r].end) << r;
        EXPECT_EQ(table.item(r, 2)->text(), rows[r].duration) << r;
        EXPECT_EQ(table.item(r, 3)->text(), rows[r].frames) << r;
    }
    EXPECT_EQ(table.columnCount(), 4);  // no limits, no counts beyond them
}

TEST_F(PassesTest, WithLimitsEachPassCountsTheRecordsBeyondThem)
{
    Limits limits;
    limits.fields[16] = {std::nullopt, std::nullopt, 0.0, 1.0};  // CDH Temperature: every sample is red
    window->SetLimits(limits);
    OpenThreePasses();
    const QTableWidget& table = Table();
    // Once limits are set, two counting columns, 4 and 5, follow the four plain ones.
    ASSERT_EQ(table.columnCount(), 6);
    ASSERT_EQ(table.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        // Beyond yellow counts red too: every record is both.
        EXPECT_EQ(table.item(r, 4)->text(), table.item(r, 3)->text()) << r;
        // So for the first pass both counting columns read 5, the same as its frames column.
        EXPECT_EQ(table.item(r, 5)->text(), table.item(r, 3)->text()) << r;
    }
}

TEST_F(PassesTest, AClickZoomsTheChartToThePassAndShowsItsFirstRecord)
{
    OpenThreePasses();
    // The window is shown so the chart and table have real geometry for the clicks and the zoom
    // checks.
    window->show();
    ui::ParameterChart& chart = window->chart();
    struct Case {
        int axis;  // as ChooseAxis
        int row;
        int first, last;
    };
    // The middle pass is checked on the record axis, then the last and the first on the time axis,
    // so the zoom must also move backwards.
    for (const Case c : {Case{0, 1, 6, 12}, Case{1, 2, 13, 21}, Case{1, 0, 1, 5}}) {
        ChooseAxis(c.axis);
        ClickPass(c.row);
        EXPECT_EQ(Find<QTabWidget>("SSTab1")->currentIndex(), 0) << c.row;  // the chart in view
        // The browser lands on the pass's first record, e.g. record 6 for row 1.
        EXPECT_EQ(Browser()->value(), c.first) << c.row;
        EXPECT_EQ(Text2(), QString("#%1 / 21").arg(c.first));
        std::vector<std::int32_t> pass;
        for (int n = c.first; n <= c.last; ++n)
            pass.push_back(n);
        EXPECT_EQ(chart.RecordsInView(), pass) << c.row;
        // The x-range is checked only on the record axis, where it is in record numbers: row 1
        // gives 5.5 to 12.5, half a record beyond each end.
        if (c.axis == 0) {
            EXPECT_DOUBLE_EQ(chart.plot().xAxis->range().lower, c.first - 0.5);
            EXPECT_DOUBLE_EQ(chart.plot().xAxis->range().upper, c.last + 0.5);
        }
    }
}

}  // namespace
}  // namespace orva::test
