/*
 * Draws one or more record fields with QCustomPlot, along record numbers or along UTC time. Each
 * public change (a field, a group, a style, an axis, or growth) copies `plotted_` into a wanted
 * state and passes it to Draw. Draw either appends the new rows to what is drawn, or clears
 * everything and rebuilds. `series_` holds the keys and values. Bars take their points from it
 * directly, while lines take them thinned through DrawLines and LineBucket. ShowRange and
 * OnRangeChanged keep the x view inside AllKeys and track `followAll_`. `plottables_` is
 * index-aligned with `plotted_.fields` and `colours_`. `store_` keeps the last store drawn, for
 * readouts.
 */
#include "ui/parameter_chart.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "timebase/timestamp_text.h"
#include "ui/category_ticker.h"
#include "ui/limit_lines.h"
#include "ui/line_graph.h"
#include "ui/plot_pointer.h"

namespace orva::ui {
namespace {

// Index 11 skips the ten-character date and its separator, so "yyyy-MM-dd hh:mm:ss" gives
// "hh:mm:ss". A text of eleven characters or fewer gives an empty label, and a short tail gives
// fewer than eight characters.
QString TimeOfDay(const std::string& rxTimestamp)
{
    // Characters 12 to 19 of every receive time are hh:mm:ss.
    const std::string time = rxTimestamp.size() > 11 ? rxTimestamp.substr(11, 8) : std::string();
    return QString::fromLatin1(time.data(), static_cast<qsizetype>(time.size()));
}

// `series_.key` gives NaN for a record that has no point. Searches for a key start from this value
// and stop at the first key that is not NaN; comparisons with NaN are always false, so tests use
// `isnan`.
constexpr double kNoKey = std::numeric_limits<double>::quiet_NaN();

// "30" was the thick pen of the old chart; three pixels read as thick here.
int PixelWidth(int penWidth) { return penWidth >= 30 ? 3 : 1; }

}  // namespace

// `colours_` starts with kFirstSeriesBlue for series 1, until ChartGroup replaces the set.
ParameterChart::ParameterChart(QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)),
      decimalSeparator_(LocaleDecimalSeparator()), colours_{kFirstSeriesBlue, kForestGreen, kMaroon},
      ticker_(QSharedPointer<CategoryTicker>::create()), timeTicker_(QSharedPointer<QCPAxisTickerDateTime>::create())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    // UTC, so tick labels agree with the receive times in the readout and with UpdateTimeTicker's
    // midnight test.
    timeTicker_->setDateTimeSpec(Qt::UTC);
    timeTicker_->setTickCount(6);
    setObjectName("MSChart1");
    plot_->setObjectName("ChartPlot");
    setToolTip("graphical value");
    plot_->setNoAntialiasingOnDrag(true);
    // The category ticker is the default. Rebuild swaps in `timeTicker_` for the time axis.
    plot_->xAxis->setTicker(ticker_);
    QFont small("Liberation Sans");
    small.setPixelSize(10);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis})
        axis->setTickLabelFont(small);
    QCPLegend* legend = plot_->legend;
    legend->setFont(small);
    legend->setVisible(false);
    // The legend stands in a row of its own above the plot, never on the data.
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // The legend gets no frame or fill, so its row reads as a caption line.
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    legend->setMargins(QMargins(0, 0, 0, 0));
    // Taken out of the axis rectangle's inset layout, so ShowLegend can place it in row 0 of the
    // plot layout instead.
    plot_->axisRect()->insetLayout()->take(legend);
    // Dragging and zooming work along x only. Append sets the value axis from the data each time.
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot_->axisRect()->setRangeDrag(Qt::Horizontal);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal);
    connect(plot_->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, &ParameterChart::OnRangeChanged);
    PlotPointer::Chart pointed;
    // The pointer reports positions in the plot's coordinates. Adding `plot_->pos()` gives this
    // widget's coordinates, which RecordAt and ReadoutAt expect and subtract again.
    pointed.recordAt = [this](const QPoint& at) { return RecordAt(at + plot_->pos()); };
    pointed.readoutAt = [this](const QPoint& at) {
        const QString readout = ReadoutAt(at + plot_->pos());
        // Off the records, the hover shows the widget's tooltip ("graphical value").
        return readout.isEmpty() ? toolTip() : readout;
    };
    pointed.fitAll = [this] { FitAll(); };
    auto* pointer = new PlotPointer(plot_, std::move(pointed));
    connect(pointer, &PlotPointer::RecordClicked, this, &ParameterChart::RecordClicked);
    ApplyPalette();
}

void ParameterChart::ApplyPalette()
{
    // The plot in the desktop's colours: its background the palette's base,
    // axes and labels its text, the grid a quarter of the way between them.
    const QColor base = palette().color(QPalette::Base);
    const QColor text = palette().color(QPalette::Text);
    // Each channel is (3·base + text)/4. For a white base on black text, that is (765 + 0)/4 =
    // 191, a light grey.
    const QColor grid((3 * base.red() + text.red()) / 4, (3 * base.green() + text.green()) / 4,
                      (3 * base.blue() + text.blue()) / 4);
    plot_->setBackground(base);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis}) {
        // Calls each pen setter through a member pointer. Width 0 is QPen's cosmetic one-pixel
        // pen.
        for (auto setPen : {&QCPAxis::setBasePen, &QCPAxis::setTickPen, &QCPAxis::setSubTickPen})
            (axis->*setPen)(QPen(text, 0));
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
        axis->grid()->setPen(QPen(grid, 0, Qt::DotLine));
    }
    plot_->legend->setTextColor(text);
}

void ParameterChart::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Recolours and redraws at once, so the desktop's theme change shows without waiting for new
    // records.
    if (event->type() == QEvent::PaletteChange) {
        ApplyPalette();
        plot_->replot();
    }
}

ParameterChart::~ParameterChart() = default;

void ParameterChart::OnRangeChanged(const QCPRange& range)
{
    // Keep the view on the records; a view of everything follows new ones.
    if (plotted_.rows == 0)
        return;
    const QCPRange all = AllKeys();
    // setRange here emits rangeChanged again. The second call lands inside `all` and passes
    // through.
    if (range.lower < all.lower || range.upper > all.upper) {
        // A view wider than all the records becomes all of them. A narrower one is moved inside,
        // keeping its size: with all [0.5, 100.5], a view of [-10, 40] becomes [0.5, 50.5].
        const QCPRange bounded = range.size() >= all.size() ? all : range.bounded(all.lower, all.upper);
        plot_->xAxis->setRange(bounded);
        return;
    }
    // Tolerance is relative: a span of 100 allows 1e-7 short. This way, rounding in setRange does
    // not stop a full view from following new records.
    followAll_ = range.size() >= all.size() - 1e-9 * std::max(1.0, all.size());
    // A new bucket size redraws the lines from the first record, not just the open bucket.
    if (LineBucket() != lineBucket_)
        DrawLines(true);  // zoomed far enough in or out to need another thinning
    UpdateTimeTicker();
    emit ViewChanged();
}

void ParameterChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With nothing charted, there is no line to thin again.
    if (!plottables_.empty() && LineBucket() != lineBucket_)
        DrawLines(true);  // another width wants another thinning
}

void ParameterChart::replot()
{
    // A chart never shown has not been laid out yet; it draws at its own size.
    if (!isVisible() && plot_->geometry() != rect())
        plot_->setGeometry(rect());
    plot_->replot();
}

// The axis rectangle is in plot coordinates, and the plot sits at `pos()` inside this widget.
QRect ParameterChart::plotArea() const { return plot_->axisRect()->rect().translated(plot_->pos()); }

void ParameterChart::ChartField(const RecordStore& store, int field, const QString& caption, bool bars, View view)
{
    // Copying `plotted_` keeps the axis, so a new field stays on the axis the operator chose.
    Plotted wanted = plotted_;
    wanted.fields = {field};
    wanted.captions = {caption};
    wanted.bars = bars;
    // A line takes pen width 30, which PixelWidth draws as 3 pixels. Bars take 1.
    wanted.series1PenWidth = bars ? 1 : 30;
    Draw(store, wanted, view);
}

void ParameterChart::ChartGroup(const RecordStore& store, const std::vector<int>& fields, const QStringList& captions,
                                View view)
{
    // The new colours stay in `colours_`, so later single-field charts draw series 1 in steel blue
    // as well.
    colours_ = {kSteelBlue, kForestGreen, kMaroon};
    Plotted wanted = plotted_;
    wanted.fields = fields;
    wanted.captions = captions;
    Draw(store, wanted, view);
}

bool ParameterChart::Extend(const RecordStore& store, int droppedFront)
{
    if (plotted_.fields.empty())
        return false;
    // Dropping applies only to the generation that was drawn. A new generation makes Draw's
    // `sameChart` false, which rebuilds everything anyway.
    if (droppedFront > 0 && store.generation() == plotted_.generation)
        DropFront(droppedFront);
    // Crossing into impulses redraws what is there, in the same view.
    Draw(store, plotted_, View::Keep);
    return true;
}

void ParameterChart::SetBarsStyle(const RecordStore& store, bool bars)
{
    Plotted wanted = plotted_;
    wanted.bars = bars;
    wanted.series1PenWidth = bars ? 1 : 30;
    Draw(store, wanted, View::Keep);
}

void ParameterChart::SetAxis(const RecordStore& store, Axis axis)
{
    Plotted wanted = plotted_;
    wanted.axis = axis;
    if (wanted.fields.empty()) {
        plotted_.axis = axis;  // for the next chart
        return;
    }
    Draw(store, wanted, View::ShowAll);
}

void ParameterChart::Draw(const RecordStore& store, Plotted wanted, View view)
{
    // rows, generation and drawnAsBars are always taken from the store now. This is why Extend can
    // pass `plotted_` unchanged.
    wanted.rows = store.recordCount();
    wanted.generation = store.generation();
    wanted.drawnAsBars = wanted.bars && wanted.rows <= kMaxDrawnBars;
    store_ = &store;
    // Comparing series 1's pen with the drawn one catches a change of colours or pen width that
    // the fields alone do not show.
    const bool sameChart = wanted.axis == plotted_.axis && wanted.fields == plotted_.fields
        && wanted.bars == plotted_.bars && wanted.series1PenWidth == plotted_.series1PenWidth
        && wanted.generation == plotted_.generation && wanted.drawnAsBars == plotted_.drawnAsBars
        && plottables_.size() == wanted.fields.size() && SeriesPen(0) == plottables_[0]->pen();
    // Only the same records along the same axis can stay in the same view.
    if (wanted.axis != plotted_.axis || wanted.fields != plotted_.fields)
        view = View::ShowAll;
    // Rows already drawn, after any DropFront. For example, 100 drawn and 3 dropped leaves 97; if
    // the store now holds 105, Append(store, 98) adds 8.
    const int from = plotted_.rows;
    plotted_ = wanted;
    // Fewer rows than are drawn, without a DropFront to account for them, cannot be extended. It
    // rebuilds.
    if (sameChart && wanted.rows >= from) {
        if (wanted.rows > from)
            Append(store, from + 1);
        return;
    }
    Rebuild(store, view);
}

QPen ParameterChart::SeriesPen(std::size_t series) const
{
    // Side by side, a record's bars are a pixel or two wide: an outline
    // would hide their colours.
    if (plotted_.drawnAsBars && plotted_.fields.size() > 1)
        return QPen(Qt::NoPen);
    // Only series 1 takes the thick pen. The other series of a group stay one pixel wide.
    const int width = series == 0 ? PixelWidth(plotted_.series1PenWidth) : 1;
    QColor colour = colours_[series];
    if (plotted_.drawnAsBars)
        colour = colour.darker(130);  // a thin outline around the filled bar
    return QPen(colour, width);
}

void ParameterChart::Rebuild(const RecordStore& store, View view)
{
    // A zoom is kept only when asked for and only if the operator has moved off the full view. A
    // full view simply shows all again.
    std::optional<QCPRange> kept;
    if (view == View::Keep && !followAll_)
        kept = plot_->xAxis->range();
    // Counted for tests, to tell a rebuild from an extension.
    ++rebuilds_;
    plot_->clearPlottables();
    plot_->clearItems();
    plottables_.clear();
    // Labels are rebuilt by Append, one per row, counting from record 1 of the store.
    ticker_->labels().clear();
    ticker_->SetFirstNumber(1);
    // The legend tells a group's fields apart; one field is named by the title.
    ShowLegend(plotted_.fields.size() > 1);
    const bool time = plotted_.axis == Axis::Time;
    plot_->xAxis->setTicker(time ? QSharedPointer<QCPAxisTicker>(timeTicker_) : QSharedPointer<QCPAxisTicker>(ticker_));
    series_.Reset(plotted_.axis, plotted_.fields);
    series_.Load(store, plotted_.rows);
    const double typical = series_.gapRule().typicalSpacing;
    // A record's slot on the time axis is 0.8 of the typical spacing: 10 s between records gives 8
    // s. With no spacing known, it is 1 s.
    barSeconds_ = time && typical > 0 ? 0.8 * typical : 1;

    // The group is built only for bars of two or three fields. A single series of bars stands
    // centred on its key.
    auto* group = plotted_.drawnAsBars && plotted_.fields.size() > 1 ? new QCPBarsGroup(plot_) : nullptr;
    if (group) {
        // The bars of one record side by side, filling its slot between them.
        group->setSpacingType(QCPBarsGroup::stPlotCoords);
        group->setSpacing(0);
    }
    // Along the records, a slot is 0.8 of one record's unit. Three fields side by side get 0.8/3,
    // about 0.27, each.
    const double slot = time ? barSeconds_ : 0.8;
    for (std::size_t s = 0; s < plotted_.fields.size(); ++s) {
        QCPAbstractPlottable* plottable = nullptr;
        if (plotted_.drawnAsBars) {
            auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
            bars->setWidth(group ? slot / static_cast<double>(plotted_.fields.size()) : slot);
            bars->setBrush(colours_[s]);
            if (group)
                bars->setBarsGroup(group);
            plottable = bars;
        } else {
            auto* graph = new LineGraph(plot_->xAxis, plot_->yAxis);
            graph->setLineStyle(plotted_.bars ? QCPGraph::lsImpulse : QCPGraph::lsLine);
            // Antialiasing thousands of folds buys nothing visible.
            graph->setAntialiased(plotted_.rows <= kMaxDrawnBars);
            plottable = graph;
        }
        plottable->setPen(SeriesPen(s));
        plottable->setName(plotted_.captions.value(static_cast<qsizetype>(s)));
        plottables_.push_back(plottable);
    }
    DrawLimitLines();
    // Set before Append, whose ShowRange then shows all. The ShowRange(kept) after it restores the
    // operator's zoom if it still fits.
    followAll_ = true;
    Append(store, 1);
    ShowRange(kept);
}

void ParameterChart::DrawLimitLines()
{
    if (!limits_)
        return;
    for (const int field : plotted_.fields)
        AddLimitLines(*plot_, limits_->fields[static_cast<std::size_t>(field)], Qt::Horizontal);
}

void ParameterChart::DropFront(int count)
{
    // Never drops more rows than are drawn. Zero or less changes nothing.
    count = std::clamp(count, 0, plotted_.rows);
    if (count == 0)
        return;
    series_.DropFront(count);
    plotted_.rows -= count;
    // Labels exist only along the records. On the time axis the list is empty, and `min` keeps the
    // removal within it.
    ticker_->labels().remove(0, std::min<qsizetype>(count, ticker_->labels().size()));
    ticker_->SetFirstNumber(static_cast<double>(series_.firstNumber()));
    // The points drawn for the records gone (and a gap's break before the
    // oldest kept) lie before the oldest key kept.
    double oldestKey = kNoKey;
    // Finds the oldest key still held. If none is left, every point is cleared.
    for (std::int64_t i = 0; i < series_.size() && std::isnan(oldestKey); ++i)
        oldestKey = series_.key(i);
    for (QCPAbstractPlottable* plottable : plottables_) {
        if (auto* bars = qobject_cast<QCPBars*>(plottable))
            std::isnan(oldestKey) ? bars->data()->clear() : bars->data()->removeBefore(oldestKey);
        else if (auto* graph = qobject_cast<QCPGraph*>(plottable))
            std::isnan(oldestKey) ? graph->data()->clear() : graph->data()->removeBefore(oldestKey);
    }
}

void ParameterChart::Append(const RecordStore& store, int fromRow)
{
    // `series_.size()` rows are loaded already. This loop reads from the store only the rows past
    // them, one slot each.
    const int rows = plotted_.rows;
    const bool time = plotted_.axis == Axis::Time;
    // Rows are counted from the oldest record held; the series holds them up to fromRow - 1.
    for (int r = static_cast<int>(series_.size()) + 1; r <= rows; ++r)
        series_.Append(store.slot(r));
    // Row fromRow is index fromRow − 1 in `series_`, so `first` is where the new points begin.
    const auto first = static_cast<std::int64_t>(fromRow - 1);
    const auto count = static_cast<qsizetype>(std::max<std::int64_t>(0, series_.size() - first));
    // One time-of-day label per new row, in row order, which rowLabel and DropFront depend on.
    if (!time)
        for (int r = fromRow; r <= rows; ++r)
            ticker_->labels().append(TimeOfDay(store.slot(r).rxTimestamp));

    // Bars take every point. Line graphs are skipped here and filled by DrawLines.
    for (std::size_t s = 0; s < plottables_.size(); ++s) {
        auto* bars = qobject_cast<QCPBars*>(plottables_[s]);
        if (!bars)
            continue;
        QVector<double> keys, values;
        keys.reserve(count);
        values.reserve(count);
        for (std::int64_t i = first; i < series_.size(); ++i)
            if (const double key = series_.key(i); !std::isnan(key)) {
                keys.append(key);
                values.append(series_.value(s, i));
            }
        // Keys go in ascending order, so QCustomPlot is told they are sorted and skips sorting
        // them.
        bars->addData(keys, values, true);
    }
    // A rebuild (fromRow 1) thins the lines from the start. Otherwise only the open bucket is
    // redone.
    DrawLines(fromRow == 1);
    if (!time) {
        // The ticker chooses its label step from the row count. A step above 0 means labels are
        // thinned, and they then stand upright.
        ticker_->SetRows(rows);
        // Fifty times of day side by side only fit standing upright.
        plot_->xAxis->setTickLabelRotation(ticker_->step() > 0 ? 90 : 0);
    } else {
        plot_->xAxis->setTickLabelRotation(0);
    }

    // The value axis spans all values held (and zero, where bars stand).
    if (const auto values = series_.DataRange()) {
        // Bars grow from zero, so zero is always included for them.
        QCPRange shown(values->min, values->max);
        if (plotted_.bars)
            shown.expand(0);
        // All values equal gives a zero span, so the axis spans one either side: 5 shows from 4 to
        // 6.
        if (shown.size() == 0)
            shown = QCPRange(shown.lower - 1, shown.upper + 1);
        // A little room above and below, so no sample lies on the frame.
        const double margin = shown.size() * kValueMargin;
        // Values from 0 to 100 give a margin of 5 and an axis from -5 to 105.
        plot_->yAxis->setRange(shown.lower - margin, shown.upper + margin);
    }
    ShowRange(std::nullopt);
}

std::int64_t ParameterChart::LineBucket() const
{
    // Along the records, the view's width is the number of records in it. Along time, `series_`
    // counts the keys in view.
    const QCPRange view = plot_->xAxis->range();
    const double records = plotted_.axis == Axis::Records
        ? view.size()
        : static_cast<double>(series_.CountIn(view.lower, view.upper));
    // The whole plot's width, a little more than its axis rectangle's, which
    // is only known once drawn; a plot not laid out yet is not narrower than 200.
    const double pixels = std::max(200, plot_->width());
    // Doubles the bucket until records per point fall below kLinePointsPerPixel points a pixel.
    // With 800 pixels (3200 points) and 10,000 records: bucket 1 gives 5000 ≥ 3200, so it becomes
    // 2; bucket 2 gives 2500, so 2 stays.
    std::int64_t bucket = 1;
    while (records / static_cast<double>(2 * bucket) >= kLinePointsPerPixel * pixels)
        bucket *= 2;
    return bucket;
}

void ParameterChart::DrawLines(bool anew)
{
    const std::int64_t bucket = LineBucket();
    anew = anew || bucket != lineBucket_;
    // The open bucket is stored as a record number, so DropFront's shift of indices leaves it
    // valid. Subtracting firstNumber turns it back into an index.
    lineBucket_ = bucket;
    // Only the newest bucket's points change as records come.
    std::int64_t from = anew ? 0
                             : std::clamp<std::int64_t>(openBucketNumber_ - series_.firstNumber(), 0, series_.size());
    double before = kNoKey;
    // The last key before the open bucket: points after it are removed and thinned again.
    for (std::int64_t i = from - 1; i >= 0 && std::isnan(before); --i)
        before = series_.key(i);
    std::int64_t open = from;
    std::vector<double> keys, values;
    for (std::size_t s = 0; s < plottables_.size(); ++s) {
        auto* graph = qobject_cast<QCPGraph*>(plottables_[s]);
        if (!graph)
            continue;
        // With no earlier key, the whole line is cleared and thinned from index 0.
        if (std::isnan(before))
            graph->data()->clear();
        else
            graph->data()->removeAfter(before);
        keys.clear();
        values.clear();
        // Thin returns the index where the newest bucket starts. The next append redraws from
        // there.
        open = series_.Thin(s, std::isnan(before) ? 0 : from, lineBucket_, keys, values);
        graph->addData(QVector<double>(keys.begin(), keys.end()), QVector<double>(values.begin(), values.end()), true);
    }
    openBucketNumber_ = series_.firstNumber() + open;
}

void ParameterChart::ShowRange(const std::optional<QCPRange>& kept)
{
    QCPAxis* x = plot_->xAxis;
    // Three cases. A kept zoom that still fits is restored. A full view, or a kept zoom that no
    // longer fits, shows all. Otherwise the operator's view stays, moved inside if records left
    // it.
    const QCPRange all = AllKeys();
    const QCPRange view = x->range();
    if (kept && kept->lower >= all.lower && kept->upper <= all.upper) {
        x->setRange(*kept);
    } else if (followAll_ || kept) {
        followAll_ = true;
        x->setRange(all);
    } else if (view.lower < all.lower || view.upper > all.upper) {
        // The oldest records in view have left: the view moves on.
        x->setRange(view.size() >= all.size() ? all : view.bounded(all.lower, all.upper));
    }
    UpdateTimeTicker();
    emit ViewChanged();
    // A queued replot draws once for several calls in one pass of the event loop.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QCPRange ParameterChart::AllKeys() const
{
    if (plotted_.axis == Axis::Records) {
        const auto first = static_cast<double>(series_.firstNumber());
        // Along the records, keys are record numbers, with half a unit either side. For
        // firstNumber 5 and 10 rows, the range is [4.5, 14.5].
        return QCPRange(first - 0.5, first + plotted_.rows - 0.5);
    }
    // Along time, the keys span from the earliest to the latest plus one slot on each side. With
    // no keys at all, [0, 1] gives the axis some range.
    const auto keys = series_.KeyRange();
    if (!keys)
        return QCPRange(0, 1);
    return QCPRange(keys->min - barSeconds_, keys->max + barSeconds_);
}

void ParameterChart::UpdateTimeTicker()
{
    if (plotted_.axis != Axis::Time)
        return;
    // Dates as soon as the view crosses midnight, UTC.
    const QCPRange range = plot_->xAxis->range();
    // Keys are seconds since the epoch, UTC. Different whole-day counts at the two ends mean the
    // view crosses midnight.
    const bool days = std::floor(range.lower / 86400) != std::floor(range.upper / 86400);
    timeTicker_->setDateTimeFormat(days ? "yyyy-MM-dd\nhh:mm" : "hh:mm:ss");
}

int ParameterChart::lineBreaks() const { return series_.lineBreaks(); }

void ParameterChart::ShowLegend(bool shown)
{
    QCPLegend* legend = plot_->legend;
    QCPLayoutGrid* layout = plot_->plotLayout();
    legend->setVisible(shown);
    // Row 0, column 0 holds the legend only after ShowLegend put it there.
    const bool placed = layout->hasElement(0, 0) && layout->element(0, 0) == legend;
    if (shown && !placed) {
        layout->insertRow(0);
        layout->addElement(0, 0, legend);
        // A stretch factor near zero leaves the legend's row only its minimum height. The plot
        // keeps the rest.
        layout->setRowStretchFactor(0, 0.001);
    } else if (!shown && placed) {
        layout->take(legend);
        // simplify removes the row left empty, so the plot takes its height back.
        layout->simplify();
    }
}

void ParameterChart::FitAll()
{
    if (plotted_.rows == 0)
        return;
    plot_->xAxis->setRange(AllKeys());
    followAll_ = true;
    plot_->replot();
}

void ParameterChart::ShowRecords(int first, int last)
{
    // First and last are clamped to the rows held. A range that ends up empty changes nothing.
    first = std::max(first, 1);
    last = std::min(last, plotted_.rows);
    if (plotted_.rows == 0 || first > last)
        return;
    QCPRange keys;
    if (plotted_.axis == Axis::Records) {
        const auto oldest = static_cast<double>(series_.firstNumber());
        // Row r has key oldest + r − 1. Rows 3 to 5 with oldest 1 give [2.5, 5.5].
        keys = QCPRange(oldest + first - 1.5, oldest + last - 0.5);
    } else {
        // Gathers the smallest and largest key of the rows that have one.
        Summary span;
        for (int row = first; row <= last; ++row)
            if (const double key = series_.key(row - 1); !std::isnan(key))
                span.Add(key);
        if (span.count == 0)
            return;  // no time to show them at
        keys = QCPRange(span.min - barSeconds_, span.max + barSeconds_);
    }
    plot_->xAxis->setRange(keys);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

std::vector<std::int32_t> ParameterChart::RecordsInView() const
{
    std::vector<std::int32_t> rows;
    const QCPRange view = plot_->xAxis->range();
    for (std::int64_t i = 0; i < series_.size(); ++i)
        if (const double key = series_.key(i); key >= view.lower && key <= view.upper)
            rows.push_back(static_cast<std::int32_t>(i + 1));
    return rows;
}

QStringList ParameterChart::legendTexts() const
{
    QStringList texts;
    for (const QCPAbstractPlottable* plottable : plottables_)
        texts << plottable->name();
    return texts;
}

int ParameterChart::labelStep() const { return ticker_->step(); }

// An out-of-range row gives an empty label.
QString ParameterChart::rowLabel(int row) const { return ticker_->labels().value(row - 1); }

std::vector<double> ParameterChart::seriesValues(int series) const
{
    std::vector<double> values;
    if (series < 0 || static_cast<std::size_t>(series) >= plottables_.size())
        return values;
    for (std::int64_t i = 0; i < series_.size(); ++i)
        values.push_back(series_.value(static_cast<std::size_t>(series), i));
    return values;
}

int ParameterChart::RecordAt(const QPoint& position) const
{
    const QPoint at = position - plot_->pos();
    // Outside the axis rectangle, or with nothing drawn, no record is near.
    if (plotted_.rows == 0 || !plot_->axisRect()->rect().contains(at))
        return 0;
    const double coordinate = plot_->xAxis->pixelToCoord(at.x());
    if (plotted_.axis == Axis::Records) {
        // The nearest record number, turned into a row. With firstNumber 5, a coordinate of 7.4
        // rounds to 7, which is row 3.
        const auto row = std::llround(coordinate) - series_.firstNumber() + 1;
        return row >= 1 && row <= plotted_.rows ? static_cast<int>(row) : 0;
    }
    // Along time, a linear search for the key nearest the pointer. A tie keeps the older record.
    int nearest = 0;
    double distance = std::numeric_limits<double>::infinity();
    for (std::int64_t i = 0; i < series_.size(); ++i) {
        const double key = series_.key(i);
        if (!std::isnan(key) && std::fabs(key - coordinate) < distance) {
            distance = std::fabs(key - coordinate);
            nearest = static_cast<int>(i) + 1;
        }
    }
    return nearest;
}

QString ParameterChart::ReadoutAt(const QPoint& position) const
{
    const int row = RecordAt(position);
    if (row == 0)
        return {};
    // Reads from the store of the last Draw, so that store must still hold the record.
    const std::string& received = store_->slot(row).rxTimestamp;
    // A receive time that parses is shown as its first 19 characters plus " UTC". Otherwise the
    // text is shown as received.
    QString readout = ParseReceiveTime(received) ? QString::fromLatin1(received.substr(0, 19)) + " UTC"
                                                 : QString::fromLatin1(received);
    readout += QString("  #%1").arg(row);
    const auto& catalogue = FieldCatalogue();
    for (std::size_t s = 0; s < plottables_.size(); ++s) {
        const int field = plotted_.fields[s];
        const double value = series_.value(s, row - 1);
        // A field with its own rendering uses it. Any other value is written as a general number.
        const std::string text =
            RenderFieldValue(field, value, decimalSeparator_).value_or(GeneralNumberText(value, decimalSeparator_));
        readout += "  " + plottables_[s]->name() + " " + QString::fromLatin1(text);
        const std::string_view unit = catalogue[static_cast<std::size_t>(field)].unit;
        if (!unit.empty())
            readout += " " + QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
    }
    return readout;
}

QString ParameterChart::ViewStatistics() const
{
    if (plotted_.rows == 0 || plottables_.empty())
        return {};
    const QCPRange view = plot_->xAxis->range();
    // One Summary per series, in the order of `plottables_`, over the keys within the view.
    const std::vector<Summary> statistics = series_.StatisticsIn(view.lower, view.upper);
    QStringList parts;
    for (std::size_t s = 0; s < plottables_.size(); ++s) {
        const Summary& values = statistics[s];
        if (values.count == 0)
            continue;
        // Six significant digits, with the decimal separator of the locale.
        auto number = [this](double v) { return QString::number(v, 'g', 6).replace('.', decimalSeparator_); };
        const QString numbers =
            QString("min %1  max %2  mean %3").arg(number(values.min), number(values.max), number(values.mean()));
        // A single series needs no name; the chart's title names it. Groups prefix each series
        // with its legend name.
        parts << (plottables_.size() == 1 ? numbers : plottables_[s]->name() + ": " + numbers);
    }
    return parts.join("   ");
}

}  // namespace orva::ui
