#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <qcustomplot.h>

#include <array>
#include <optional>
#include <vector>

#include "decoder/chart_series.h"
#include "decoder/limits.h"
#include "decoder/record_store.h"

namespace orva::ui {

class CategoryTicker;

// One field, or a group of two or three, over all records: along the
// records (one category per record, labelled with its time of day), or
// along UTC time, where the records stand at their receive times and a line
// breaks across the gaps between passes. A chart that only gained records
// (or lost its oldest) since it was drawn is extended rather than rebuilt,
// so a live frame costs about the same at 50 or 50,000 records. What is
// drawn comes from a ChartSeries, which also answers the statistics of the
// records in view; the QCustomPlot only draws.
//
// The operator's zoom survives a change of style, a chart that grows, and a
// new chart of the same fields on the same axis that asks to keep it, as
// long as the view still lies within the records. A double click shows all.
class ParameterChart final : public QWidget {
    Q_OBJECT
public:
    explicit ParameterChart(QWidget* parent = nullptr);
    ~ParameterChart() override;

    using Axis = ChartSeries::Axis;

    // Series 1 before any group chart has given it steel blue.
    static constexpr QColor kFirstSeriesBlue{31, 119, 180};
    static constexpr QColor kSteelBlue{70, 130, 180};
    static constexpr QColor kForestGreen{34, 139, 34};
    static constexpr QColor kMaroon{176, 48, 96};
    // Above this many records bars are drawn as impulses: at that density
    // they look the same and cost a fraction.
    static constexpr int kMaxDrawnBars = 2000;
    // Room above and below the values, as a share of their span.
    static constexpr double kValueMargin = 0.05;
    // A line with more records in view than twice this many a pixel is
    // drawn from the lowest and highest value of every few records (but at
    // least this many points a pixel): it looks the same, and drawing no
    // longer grows with the records.
    static constexpr double kLinePointsPerPixel = 4;

    // Whether a new chart keeps the operator's zoom: only a chart of the
    // same fields on the same axis can, and only where the view still lies
    // within its records (else it shows them all).
    enum class View { ShowAll, Keep };

    // A single field. Sets bars or line, and the pen of series 1, from the
    // "B" box; keeps series 1's colour.
    void ChartField(const RecordStore& store, int field, const QString& caption, bool bars, View view = View::ShowAll);
    // Two or three fields in the group colours, with the style and pen the
    // last single chart left.
    void ChartGroup(const RecordStore& store, const std::vector<int>& fields, const QStringList& captions,
                    View view = View::ShowAll);
    // The chart on display, single or group, over the store's records now:
    // the store let go of its `droppedFront` oldest records since the last
    // call (its record 1 is the oldest kept), and new records are appended;
    // nothing is rebuilt. False when nothing is charted.
    bool Extend(const RecordStore& store, int droppedFront = 0);
    // The chart on display in the other style: bars, or a line with the thick
    // pen. The zoom stays.
    void SetBarsStyle(const RecordStore& store, bool bars);
    // The chart on display along the records or along time.
    void SetAxis(const RecordStore& store, Axis axis);
    Axis axis() const { return plotted_.axis; }
    // Limit lines of the charted fields, from the next drawing on.
    void SetLimits(const Limits* limits) { limits_ = limits; }
    // A line break on the time axis wherever neighbouring records are more
    // than this many typical spacings apart.
    static constexpr double kGapSpacings = GapRule::kSpacings;
    double gapSeconds() const { return series_.gapRule().gapSeconds; }

    // The drawing itself, for tests and pictures.
    QCustomPlot& plot() const { return *plot_; }
    void replot();
    // The rectangle the records are drawn in, in this widget's coordinates.
    QRect plotArea() const;

    // What is drawn, for tests and the hover readout. Rows count from the
    // oldest record held, as the store numbers them.
    int rows() const { return plotted_.rows; }
    bool bars() const { return plotted_.bars; }
    int series1PenWidth() const { return plotted_.series1PenWidth; }
    const std::vector<int>& fields() const { return plotted_.fields; }
    QColor seriesColour(int series) const { return colours_[static_cast<std::size_t>(series)]; }
    QStringList legendTexts() const;
    int labelStep() const;
    QString rowLabel(int row) const;
    std::vector<double> seriesValues(int series) const;
    int rebuilds() const { return rebuilds_; }

    // Zooms to the store's records first to last (a pass, say): their keys
    // and half a slot either side, within the records held.
    void ShowRecords(int first, int last);
    // The store's numbers of the records whose keys lie in the view, oldest first.
    std::vector<std::int32_t> RecordsInView() const;

    // The record nearest the pointer (in this widget's coordinates), 0 for none.
    int RecordAt(const QPoint& position) const;
    // The hover readout: "2026-12-12 09:52:05 UTC  #67  CDH Temperature 42.5404 C".
    QString ReadoutAt(const QPoint& position) const;
    // Minimum, maximum and mean of each series over the records in view.
    QString ViewStatistics() const;
    // How many line breaks the series have (the gaps on the time axis).
    int lineBreaks() const;

signals:
    // A click (not a drag, nor the first click of a double click) on the
    // chart near record n. It comes once the double-click interval is over.
    void RecordClicked(int n);
    // The records in view changed: new statistics to show.
    void ViewChanged();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyPalette();
    struct Plotted {
        std::vector<int> fields;
        QStringList captions;
        bool bars = true;
        int series1PenWidth = 1;
        int rows = 0;
        std::uint64_t generation = 0;
        bool drawnAsBars = true;
        Axis axis = Axis::Records;
    };

    void Draw(const RecordStore& store, Plotted wanted, View view);
    void Rebuild(const RecordStore& store, View view);
    void DropFront(int count);
    void Append(const RecordStore& store, int fromRow);
    void ShowRange(const std::optional<QCPRange>& kept);
    std::int64_t LineBucket() const;
    void DrawLines(bool anew);
    void FitAll();
    QCPRange AllKeys() const;
    void DrawLimitLines();
    void UpdateTimeTicker();
    void ShowLegend(bool shown);
    QPen SeriesPen(std::size_t series) const;
    void OnRangeChanged(const QCPRange& range);

    QCustomPlot* plot_;
    char decimalSeparator_;
    Plotted plotted_;
    const RecordStore* store_ = nullptr;
    const Limits* limits_ = nullptr;
    ChartSeries series_;  // keys, values, gaps and statistics of what is drawn
    double barSeconds_ = 1;  // on the time axis: the width of a record's slot
    std::array<QColor, 3> colours_;
    QSharedPointer<CategoryTicker> ticker_;
    QSharedPointer<QCPAxisTickerDateTime> timeTicker_;
    std::vector<QCPAbstractPlottable*> plottables_;
    std::int64_t lineBucket_ = 1;  // records a line point stands for, at most
    std::int64_t openBucketNumber_ = 1;  // where the line's newest bucket starts (record number)
    bool followAll_ = true;  // false once the operator zoomed or panned
    int rebuilds_ = 0;
};

}  // namespace orva::ui
