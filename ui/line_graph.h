#pragma once

#include <qcustomplot.h>

namespace orva::ui {

// The chart's line. Where the points are denser than the pixels, the line
// only folds up and down within each pixel column: it is drawn as the run
// of pixels it covers in each column, filled, which looks the same and
// costs a fraction of stroking thousands of folds. Elsewhere a thick pen
// is drawn as thin strokes side by side, again far cheaper than a wide pen.
class LineGraph final : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;

private:
    void DrawColumns(QCPPainter* painter, const QVector<QPointF>& lines, int thickness, const QColor& colour) const;
};

}  // namespace orva::ui
