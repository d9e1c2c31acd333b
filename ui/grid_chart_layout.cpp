#include "ui/grid_chart_layout.h"

#include <algorithm>
#include <optional>

namespace orva::ui {
namespace {

// A chart smaller than this is of little use: its plot would be about
// 400 x 180 pixels, below the title, the controls, the legend and the
// time labels.
constexpr QSize kChartMinimum(470, 300);
// The fewest columns of fields the grid is shown in, and the most beside the chart.
constexpr int kFewestColumns = 2;
constexpr int kMostColumnsBeside = 4;

}  // namespace

GridAndChart ChooseLayout(const FieldGrid& fields, const QSize& room, int handle)
{
    auto chartFits = [&](int gridWidth, int overflowHeight) {
        return room.width() - gridWidth - handle >= kChartMinimum.width()
            && room.height() - overflowHeight >= kChartMinimum.height();
    };
    // The whole grid beside the chart, in the fewest columns whose rows fit the height.
    for (int columns = kFewestColumns; columns <= kMostColumnsBeside; ++columns) {
        const QSize grid = fields.SizeOf(0, kFieldCount, columns);
        if (grid.height() <= room.height() && chartFits(grid.width(), 0))
            return {Qt::Horizontal, {columns, kFieldCount, 1}};
    }
    // As many rows as fit beside the chart, the rest above it.
    const int margins = fields.SizeOf(0, 0, 1).height();
    const int rowHeight = std::max(1, fields.SizeOf(0, 1, 1).height() - margins);
    const int rows = (room.height() - margins) / rowHeight;
    std::optional<GridAndChart> tallestBeside;  // wide enough, if short of the height
    int tallestHeight = 0;
    for (int columns = kFewestColumns; columns <= kMostColumnsBeside && rows > 0; ++columns) {
        const int count = std::min(kFieldCount, rows * columns);
        const int gridWidth = fields.SizeOf(0, count, columns).width();
        for (int over = kMostColumnsBeside; over >= 1; --over) {
            const QSize overflow = fields.SizeOf(count, kFieldCount - count, over);
            if (overflow.width() > room.width() - gridWidth - handle || !chartFits(gridWidth, 0))
                continue;
            if (chartFits(gridWidth, overflow.height()))
                return {Qt::Horizontal, {columns, count, over}};
            if (room.height() - overflow.height() > tallestHeight) {
                tallestHeight = room.height() - overflow.height();
                tallestBeside = GridAndChart{Qt::Horizontal, {columns, count, over}};
            }
        }
    }
    // Else the grid above the chart, in as many columns as fit across.
    int columns = kFewestColumns;
    while (columns < kFieldCount && fields.SizeOf(0, kFieldCount, columns + 1).width() <= room.width())
        ++columns;
    // Short of height either way (an alarm banner on a small screen): the
    // chart stays beside the grid where that leaves it more height than below.
    const int heightBelow = room.height() - fields.SizeOf(0, kFieldCount, columns).height();
    if (tallestBeside && tallestHeight > heightBelow)
        return *tallestBeside;
    return {Qt::Vertical, {columns, kFieldCount, 1}};
}

}  // namespace orva::ui
