#include "ui/line_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace orva::ui {
namespace {

// Points per pixel column from which folds fill their columns. QCustomPlot
// samples data denser than two points a pixel down to a minimum and a
// maximum per pixel, now and then with a first or last point as well.
constexpr double kDense = 1.5;

struct Run {
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();

    void Cover(double y)
    {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

bool Finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

}  // namespace

void LineGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const
{
    const QPen wide = painter->pen();
    // A pen of three pixels, drawn as strokes one pixel apart, is two thick.
    const int thickness = wide.width() <= 1 ? 1 : 2;
    if (lines.size() >= 2 && wide.style() != Qt::NoPen) {
        const double span = std::fabs(lines.back().x() - lines.front().x());
        if (static_cast<double>(lines.size()) >= kDense * (span + 1)) {
            DrawColumns(painter, lines, thickness, wide.color());
            return;
        }
    }
    if (thickness == 1 || lines.size() < 500) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    QPen thin = wide;
    thin.setWidth(1);
    painter->setPen(thin);
    painter->setBrush(Qt::NoBrush);
    // Three one-pixel strokes, the second and third shifted right and
    // down, make a line two pixels thick in every direction.
    for (const QPointF shift : {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)}) {
        painter->save();
        painter->translate(shift);
        drawPolyline(painter, lines);
        painter->restore();
    }
}

void LineGraph::DrawColumns(QCPPainter* painter, const QVector<QPointF>& lines, int thickness,
                            const QColor& colour) const
{
    double left = std::numeric_limits<double>::infinity(), right = -left;
    for (const QPointF& p : lines)
        if (Finite(p)) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
    if (!(left <= right))
        return;
    const double first = std::floor(left);
    std::vector<Run> columns(static_cast<std::size_t>(std::floor(right) - first) + 1);
    auto column = [&](double x) -> Run& {
        const auto i = static_cast<std::size_t>(std::clamp(std::floor(x) - first, 0.0, double(columns.size() - 1)));
        return columns[i];
    };
    // Each segment covers, in every column it crosses, the heights between
    // where it enters and where it leaves. A point between two gaps stands alone.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QPointF& a = lines[i];
        if (!Finite(a))
            continue;
        column(a.x()).Cover(a.y());
        if (i + 1 == lines.size() || !Finite(lines[i + 1]))
            continue;
        QPointF from = a, to = lines[i + 1];
        if (from.x() > to.x())
            std::swap(from, to);
        const double slope = to.x() > from.x() ? (to.y() - from.y()) / (to.x() - from.x()) : 0;
        for (double edge = std::floor(from.x()) + 1; edge <= to.x(); edge += 1) {
            const double y = from.y() + (edge - from.x()) * slope;
            column(edge - 0.5).Cover(y);
            column(edge).Cover(y);
        }
        column(to.x()).Cover(to.y());
    }
    QVector<QRectF> rects;
    rects.reserve(static_cast<qsizetype>(columns.size()));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Run& run = columns[i];
        if (run.top > run.bottom)
            continue;
        const double top = std::floor(run.top);
        rects.append(QRectF(first + static_cast<double>(i), top, thickness, std::floor(run.bottom) - top + thickness));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRects(rects.constData(), static_cast<int>(rects.size()));
}

}  // namespace orva::ui
