#pragma once

#include <Qt>

#include "decoder/limits.h"

class QCustomPlot;

namespace orva::ui {

// A field's limits on a plot: dashed lines across it, red for the red
// limits and amber for the yellow ones, at values along the vertical axis
// (Qt::Horizontal lines) or along the horizontal one (Qt::Vertical lines).
// Each line's object name is "limit".
void AddLimitLines(QCustomPlot& plot, const FieldLimits& limits, Qt::Orientation lines);

}  // namespace orva::ui
