/*
 * Draws up to four dashed limit lines on a plot, one for each limit that is set: red for the outer
 * pair and amber for the yellow pair.
 */
#include "ui/limit_lines.h"

#include <qcustomplot.h>

#include <optional>
#include <utility>

namespace orva::ui {

void AddLimitLines(QCustomPlot& plot, const FieldLimits& limits, Qt::Orientation lines)
{
    const std::pair<std::optional<double>, QColor> values[] = {{limits.redLow, QColor(220, 40, 30)},
                                                               {limits.yellowLow, QColor(230, 170, 0)},
                                                               {limits.yellowHigh, QColor(230, 170, 0)},
                                                               {limits.redHigh, QColor(220, 40, 30)}};
    const bool vertical = lines == Qt::Vertical;
    for (const auto& [value, colour] : values) {
        if (!value)
            continue;
        auto* line = new QCPItemStraightLine(&plot);
        line->setObjectName("limit");
        line->setPen(QPen(colour, 1, Qt::DashLine));
        // A straight line runs without end through both of its points, so any second point along
        // the axis will do: a vertical line at 12 runs through (12,0) and (12,1).
        line->point1->setCoords(vertical ? *value : 0, vertical ? 0 : *value);
        line->point2->setCoords(vertical ? *value : 1, vertical ? 1 : *value);
    }
}

}  // namespace orva::ui
