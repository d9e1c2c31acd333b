#pragma once

#include <QColor>
#include <QStringList>
#include <QTimer>
#include <qcustomplot.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "decoder/limits.h"
#include "decoder/record_store.h"

namespace orva::ui {

class CategoryTicker;

// One field, or a group of two or three, over all records: along the
// records (one category per record, labelled with its time of day), or
// along UTC time, where the records stand at their receive times and a line
// breaks across the gaps between passes. A chart that only gained records
// since it was drawn is extended rather than rebuilt, so a live frame costs
// the same at 50 or 50,000 records.
class ParameterChart final : public QCustomPlot {
    Q_OBJECT
public:
    explicit ParameterChart(QWidget* parent = nullptr);
    ~ParameterChart() override;

    enum class Axis { Records, Time };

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

    // A single field. Sets bars or line, and the pen of series 1, from the
    // "B" box; keeps series 1's colour.
    void ChartField(const RecordStore& store, int field, const QString& caption, bool bars);
    // Two or three fields in the group colours, with the style and pen the
    // last single chart left.
    void ChartGroup(const RecordStore& store, const std::vector<int>& fields, const QStringList& captions);
    // The chart on display, single or group, over the store's records now:
    // new records are appended, nothing is rebuilt. False when nothing is charted.
    bool Extend(const RecordStore& store);
    // The chart on display in the other style: bars, or a line with the thick pen.
    void SetBarsStyle(const RecordStore& store, bool bars);
    // The chart on display along the records or along time.
    void SetAxis(const RecordStore& store, Axis axis);
    Axis axis() const { return plotted_.axis; }
    QRect plotArea() const { return axisRect()->rect(); }
    // Limit lines of the charted fields, from the next drawing on.
    void SetLimits(const Limits* limits) { limits_ = limits; }
    // A line break on the time axis wherever neighbouring records are more
    // than this many typical spacings apart.
    static constexpr double kGapSpacings = 5;
    double gapSeconds() const { return gapSeconds_; }

    // What is drawn, for tests and the hover readout.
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

    // The record nearest the pointer, 0 for none.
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
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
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

    void Draw(const RecordStore& store, Plotted wanted);
    void Rebuild(const RecordStore& store);
    void Append(const RecordStore& store, int fromRow);
    void FitAll();
    QCPRange AllKeys() const;
    double KeyOf(int row) const;
    void DrawLimitLines();
    void UpdateTimeTicker();
    void ShowLegend(bool shown);
    QPen SeriesPen(std::size_t series) const;
    double ValueAt(std::size_t series, int row) const;
    void ComputeTimeSpacing();

    char decimalSeparator_;
    Plotted plotted_;
    const RecordStore* store_ = nullptr;
    const Limits* limits_ = nullptr;
    std::vector<double> keys_;       // key of each record drawn, in record order; NaN for none
    double keyLow_ = 0, keyHigh_ = -1;  // the smallest and largest of them, kept as they come
    double gapSeconds_ = 0;          // on the time axis: longer spacings break the line
    double barSeconds_ = 1;          // on the time axis: the width of a record's slot
    int lineBreaks_ = 0;
    QPoint pressedAt_;
    // A click waits out the double-click interval here: a double click
    // resets the zoom and must not move the record browser as well.
    QTimer pendingClick_;
    int clickedRow_ = 0;
    bool inDoubleClick_ = false;  // from the double click to the next press
    std::array<QColor, 3> colours_;
    QSharedPointer<CategoryTicker> ticker_;
    QSharedPointer<QCPAxisTickerDateTime> timeTicker_;
    std::vector<QCPAbstractPlottable*> series_;
    std::optional<QCPRange> dataRange_;  // of every value drawn
    bool followAll_ = true;  // false once the operator zoomed or panned
    int rebuilds_ = 0;
};

}  // namespace orva::ui
