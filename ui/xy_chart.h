#pragma once

#include <QStringList>
#include <QWidget>
#include <qcustomplot.h>

#include <memory>
#include <span>
#include <vector>

#include "decoder/limits.h"
#include "decoder/record_store.h"
#include "decoder/xy_points.h"

namespace orva::ui {

// One value against another: a point per record for each Y field at its
// X value, coloured by its receive time on a colour scale beside the plot.
// The points are split into a few bands of colour, one graph each, so that
// 50,000 points draw as quickly as a few graphs of that many points. Wheel
// and drag zoom and pan both axes, a double click shows all points,
// hovering reads out the nearest point, and a click on it shows its record.
// With limits, lines stand at the X field's and the Y fields' limits.
class XyChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColourBands = 16;
    // Points further than this from the pointer are not read out or clicked.
    static constexpr double kNearPixels = 12;

    explicit XyChart(QWidget* parent = nullptr);
    ~XyChart() override;

    void SetLimits(const Limits* limits) { limits_ = limits; }
    // The points of these records (the store's numbers), all in view.
    void Show(const RecordStore& store, std::span<const std::int32_t> records, int xField,
              const std::vector<int>& yFields, const QString& xCaption, const QStringList& yCaptions);
    // The store's record `number`, new since: its points join the others.
    void Append(const RecordStore& store, std::int32_t number);
    // The store let go of its `count` oldest records: the numbers move down.
    void DropFront(std::int64_t count) { dropped_ += count; }

    const XyPoints* points() const { return points_.get(); }
    QCustomPlot& plot() const { return *plot_; }
    void replot();
    QRect plotArea() const;
    QCPColorScale& colourScale() const { return *colourScale_; }

    // The record of the point nearest the pointer (in this widget's
    // coordinates), in the store's numbers now; 0 for none near.
    int RecordAt(const QPoint& position) const;
    // "#12  2026-12-12 08:14:05 UTC  Bus Voltage 8.32 V  CDH Temperature 41.2 C"
    QString ReadoutAt(const QPoint& position) const;

signals:
    // A click near a point; it comes once the double-click interval is over.
    void RecordClicked(int n);

private:
    // The graph of series `s`'s points of colour band `band` (kColourBands: no time).
    QCPGraph* Band(std::size_t s, int band) const;
    static int BandOf(double timeShare);
    void AddPoints(std::size_t s, std::size_t from);
    void FitAll();
    void DrawLimitLines();
    struct Nearest {
        std::size_t series = 0;
        std::size_t index = 0;
        bool found = false;
    };
    Nearest NearestPoint(const QPoint& position) const;

    QCustomPlot* plot_;
    QCPColorScale* colourScale_;
    const RecordStore* store_ = nullptr;
    const Limits* limits_ = nullptr;
    std::unique_ptr<XyPoints> points_;
    QStringList yCaptions_;
    QString xCaption_;
    std::vector<std::vector<QCPGraph*>> bands_;  // per series, per band (and one without time)
    std::int64_t dropped_ = 0;  // records the store let go since Show
};

}  // namespace orva::ui
