#include "ui/parameter_chart.h"

#include <QHelpEvent>
#include <QToolTip>

#include <cmath>

#include "ui/category_ticker.h"

namespace orva::ui {
namespace {

QString TimeOfDay(const std::string& rxTimestamp)
{
    // Characters 12 to 19 of every receive time are hh:mm:ss.
    const std::string time = rxTimestamp.size() > 11 ? rxTimestamp.substr(11, 8) : std::string();
    return QString::fromLatin1(time.data(), static_cast<qsizetype>(time.size()));
}

// "30" was the thick pen of the old chart; three pixels read as thick here.
int PixelWidth(int penWidth) { return penWidth >= 30 ? 3 : 1; }

// Stroking a wide pen along thousands of folds costs the painter a hundred
// times what a one-pixel pen does. Past a few hundred points the thick line
// is drawn as thin ones side by side, which looks the same.
class ThickLineGraph final : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override
    {
        const QPen wide = pen();
        if (wide.width() <= 1 || lines.size() < 500) {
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
};

}  // namespace

ParameterChart::ParameterChart(QWidget* parent)
    : QCustomPlot(parent), colours_{kFirstSeriesBlue, kForestGreen, kMaroon},
      ticker_(QSharedPointer<CategoryTicker>::create())
{
    setObjectName("MSChart1");
    setToolTip("graphical value");
    setNoAntialiasingOnDrag(true);
    xAxis->setTicker(ticker_);
    QFont small("Liberation Sans");
    small.setPixelSize(10);
    for (QCPAxis* axis : {xAxis, yAxis})
        axis->setTickLabelFont(small);
    legend->setFont(small);
    legend->setVisible(false);
    // The legend stands in a row of its own above the plot, never on the data.
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBorderPen(Qt::NoPen);
    legend->setBrush(Qt::NoBrush);
    legend->setMargins(QMargins(0, 0, 0, 0));
    axisRect()->insetLayout()->take(legend);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& range) {
        // Keep the view on the records; a view of everything follows new ones.
        if (plotted_.rows == 0)
            return;
        const QCPRange all(0.5, plotted_.rows + 0.5);
        if (range.lower < all.lower || range.upper > all.upper) {
            const QCPRange bounded = range.size() >= all.size() ? all : range.bounded(all.lower, all.upper);
            xAxis->setRange(bounded);
            return;
        }
        followAll_ = range.size() >= all.size() - 1e-9;
    });
}

ParameterChart::~ParameterChart() = default;

void ParameterChart::ChartField(const RecordStore& store, int field, const QString& caption, bool bars)
{
    Plotted wanted = plotted_;
    wanted.fields = {field};
    wanted.captions = {caption};
    wanted.bars = bars;
    wanted.series1PenWidth = bars ? 1 : 30;
    Draw(store, wanted);
}

void ParameterChart::ChartGroup(const RecordStore& store, const std::vector<int>& fields, const QStringList& captions)
{
    colours_ = {kSteelBlue, kForestGreen, kMaroon};
    Plotted wanted = plotted_;
    wanted.fields = fields;
    wanted.captions = captions;
    Draw(store, wanted);
}

bool ParameterChart::Extend(const RecordStore& store)
{
    if (plotted_.fields.empty())
        return false;
    Draw(store, plotted_);
    return true;
}

void ParameterChart::SetBarsStyle(const RecordStore& store, bool bars)
{
    Plotted wanted = plotted_;
    wanted.bars = bars;
    wanted.series1PenWidth = bars ? 1 : 30;
    Draw(store, wanted);
}

void ParameterChart::Draw(const RecordStore& store, Plotted wanted)
{
    wanted.rows = store.recordCount();
    wanted.generation = store.generation();
    wanted.drawnAsBars = wanted.bars && wanted.rows <= kMaxDrawnBars;
    const bool sameChart = wanted.fields == plotted_.fields && wanted.bars == plotted_.bars
        && wanted.series1PenWidth == plotted_.series1PenWidth && wanted.generation == plotted_.generation
        && wanted.drawnAsBars == plotted_.drawnAsBars && series_.size() == wanted.fields.size()
        && SeriesPen(0) == series_[0]->pen();
    const int from = plotted_.rows;
    plotted_ = wanted;
    if (sameChart && wanted.rows >= from) {
        if (wanted.rows > from)
            Append(store, from + 1);
        return;
    }
    Rebuild(store);
}

QPen ParameterChart::SeriesPen(std::size_t series) const
{
    // Side by side, a record's bars are a pixel or two wide: an outline
    // would hide their colours.
    if (plotted_.drawnAsBars && plotted_.fields.size() > 1)
        return QPen(Qt::NoPen);
    const int width = series == 0 ? PixelWidth(plotted_.series1PenWidth) : 1;
    QColor colour = colours_[series];
    if (plotted_.drawnAsBars)
        colour = colour.darker(130);  // a thin outline around the filled bar
    return QPen(colour, width);
}

void ParameterChart::Rebuild(const RecordStore& store)
{
    ++rebuilds_;
    clearPlottables();
    series_.clear();
    ticker_->labels().clear();
    ShowLegend(!plotted_.fields.empty());

    auto* group = plotted_.drawnAsBars && plotted_.fields.size() > 1 ? new QCPBarsGroup(this) : nullptr;
    if (group) {
        // The bars of one record side by side, filling its slot between them.
        group->setSpacingType(QCPBarsGroup::stPlotCoords);
        group->setSpacing(0);
    }
    for (std::size_t s = 0; s < plotted_.fields.size(); ++s) {
        QCPAbstractPlottable* plottable = nullptr;
        if (plotted_.drawnAsBars) {
            auto* bars = new QCPBars(xAxis, yAxis);
            bars->setWidth(group ? 0.8 / static_cast<double>(plotted_.fields.size()) : 0.8);
            bars->setBrush(colours_[s]);
            if (group)
                bars->setBarsGroup(group);
            plottable = bars;
        } else {
            auto* graph = new ThickLineGraph(xAxis, yAxis);
            graph->setLineStyle(plotted_.bars ? QCPGraph::lsImpulse : QCPGraph::lsLine);
            // Antialiasing thousands of folds buys nothing visible.
            graph->setAntialiased(plotted_.rows <= kMaxDrawnBars);
            plottable = graph;
        }
        plottable->setPen(SeriesPen(s));
        plottable->setName(plotted_.captions.value(static_cast<qsizetype>(s)));
        series_.push_back(plottable);
    }
    followAll_ = true;
    Append(store, 1);
}

void ParameterChart::Append(const RecordStore& store, int fromRow)
{
    const int rows = plotted_.rows;
    const auto count = static_cast<qsizetype>(std::max(0, rows - fromRow + 1));
    QVector<double> keys;
    keys.reserve(count);
    for (int r = fromRow; r <= rows; ++r) {
        keys.append(r);
        ticker_->labels().append(TimeOfDay(store.slot(r).rxTimestamp));
    }
    for (std::size_t s = 0; s < series_.size(); ++s) {
        QVector<double> values;
        values.reserve(count);
        for (int r = fromRow; r <= rows; ++r)
            values.append(store.slot(r).values[static_cast<std::size_t>(plotted_.fields[s])]);
        if (auto* bars = qobject_cast<QCPBars*>(series_[s]))
            bars->addData(keys, values, true);
        else if (auto* graph = qobject_cast<QCPGraph*>(series_[s]))
            graph->addData(keys, values, true);
    }
    ticker_->SetRows(rows);
    // Fifty times of day side by side only fit standing upright.
    xAxis->setTickLabelRotation(ticker_->step() > 0 ? 90 : 0);

    // The value axis spans all values drawn (and zero, where bars stand),
    // whether they came in one piece or one by one.
    if (fromRow == 1)
        dataRange_.reset();
    for (QCPAbstractPlottable* plottable : series_) {
        bool found = false;
        const QCPRange range = plottable->getValueRange(found, QCP::sdBoth, QCPRange(fromRow - 0.5, rows + 0.5));
        if (!found)
            continue;
        if (!dataRange_)
            dataRange_ = range;
        else
            dataRange_->expand(range);
    }
    if (dataRange_) {
        QCPRange shown = *dataRange_;
        if (plotted_.bars)
            shown.expand(0);
        if (shown.size() == 0)
            shown = QCPRange(shown.lower - 1, shown.upper + 1);
        // A little room above and below, so no sample lies on the frame.
        const double margin = shown.size() * kValueMargin;
        yAxis->setRange(shown.lower - margin, shown.upper + margin);
    }
    if (followAll_ || fromRow == 1) {
        followAll_ = true;
        xAxis->setRange(0.5, rows + 0.5);
    }
    replot(QCustomPlot::rpQueuedReplot);
}

void ParameterChart::ShowLegend(bool shown)
{
    legend->setVisible(shown);
    const bool placed = plotLayout()->hasElement(0, 0) && plotLayout()->element(0, 0) == legend;
    if (shown && !placed) {
        plotLayout()->insertRow(0);
        plotLayout()->addElement(0, 0, legend);
        plotLayout()->setRowStretchFactor(0, 0.001);
    } else if (!shown && placed) {
        plotLayout()->take(legend);
        plotLayout()->simplify();
    }
}

void ParameterChart::FitAll()
{
    if (plotted_.rows == 0)
        return;
    xAxis->setRange(0.5, plotted_.rows + 0.5);
    followAll_ = true;
    replot();
}

QStringList ParameterChart::legendTexts() const
{
    QStringList texts;
    for (const QCPAbstractPlottable* plottable : series_)
        texts << plottable->name();
    return texts;
}

int ParameterChart::labelStep() const { return ticker_->step(); }

QString ParameterChart::rowLabel(int row) const { return ticker_->labels().value(row - 1); }

template <typename Plottable>
static const auto& DataOf(const QCPAbstractPlottable* plottable)
{
    return *static_cast<const Plottable*>(plottable)->data();
}

double ParameterChart::ValueAt(std::size_t series, int row) const
{
    // Keys are exactly the records 1..rows, so record r is item r - 1.
    const auto index = row - 1;
    if (auto* bars = qobject_cast<const QCPBars*>(series_[series]))
        return DataOf<QCPBars>(bars).at(index)->value;
    return DataOf<QCPGraph>(series_[series]).at(index)->value;
}

std::vector<double> ParameterChart::seriesValues(int series) const
{
    std::vector<double> values;
    if (series < 0 || static_cast<std::size_t>(series) >= series_.size())
        return values;
    for (int row = 1; row <= plotted_.rows; ++row)
        values.push_back(ValueAt(static_cast<std::size_t>(series), row));
    return values;
}

QString ParameterChart::ReadoutAt(const QPoint& position) const
{
    if (plotted_.rows == 0 || !axisRect()->rect().contains(position))
        return {};
    const int row = static_cast<int>(std::lround(xAxis->pixelToCoord(position.x())));
    if (row < 1 || row > plotted_.rows)
        return {};
    QStringList lines{QString("#%1  %2").arg(row).arg(rowLabel(row))};
    for (std::size_t s = 0; s < series_.size(); ++s)
        lines << series_[s]->name() + ": " + QString::number(ValueAt(s, row), 'g', 10);
    return lines.join('\n');
}

bool ParameterChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString readout = ReadoutAt(help->pos());
        QToolTip::showText(help->globalPos(), readout.isEmpty() ? toolTip() : readout, this);
        return true;
    }
    return QCustomPlot::event(event);
}

void ParameterChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    FitAll();
    QCustomPlot::mouseDoubleClickEvent(event);
}

}  // namespace orva::ui
