#pragma once

#include <QSize>

#include "ui/field_grid.h"

namespace orva::ui {

// Grid and chart beside each other or one above the other, and how the
// fields go on the grid and its overflow part, for a splitter of `room`
// whose handle is `handle` wide: beside each other where the window is wide
// enough for a useful chart next to the whole grid; on a smaller screen the
// grid's last fields go above the chart, beside the rest; on a narrow
// window the grid goes above the chart in as many columns as fit across.
struct GridAndChart {
    Qt::Orientation orientation;
    FieldGrid::Arrangement arrangement;
};
GridAndChart ChooseLayout(const FieldGrid& fields, const QSize& room, int handle);

}  // namespace orva::ui
