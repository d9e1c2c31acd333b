#include "ui/parameter_chart.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "timebase/timestamp_text.h"
#include "ui/category_ticker.h"

namespace orva::ui {
namespace {

QString TimeOfDay(const std::string& rxTimestamp)
{
    // Characters 12 to 19 of every receive time are hh:mm:ss.
    const std::string time = rxTimestamp.size() > 11 ? rxTimestamp.substr(11, 8) : std::string();
    return QString::fromLatin1(time.data(), static_cast<qsizetype>(time.size()));
}

constexpr double kNoKey = std::numeric_limits<double>::quiet_NaN();

// Seconds since 1970 of a receive time; NaN when it cannot be read.
double SecondsOf(const std::string& rxTimestamp)
{
    const auto time = ParseReceiveTime(rxTimestamp);
    if (!time)
        return kNoKey;
    return static_cast<double>(time->time_since_epoch().count()) / 1000.0;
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
    : QCustomPlot(parent), decimalSeparator_(LocaleDecimalSeparator()), colours_{kFirstSeriesBlue, kForestGreen, kMaroon},
      ticker_(QSharedPointer<CategoryTicker>::create()), timeTicker_(QSharedPointer<QCPAxisTickerDateTime>::create())
{
    timeTicker_->setDateTimeSpec(Qt::UTC);
    timeTicker_->setTickCount(6);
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
    pendingClick_.setSingleShot(true);
    connect(&pendingClick_, &QTimer::timeout, this, [this] { emit RecordClicked(clickedRow_); });
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    connect(xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this, [this](const QCPRange& range) {
        // Keep the view on the records; a view of everything follows new ones.
        if (plotted_.rows == 0)
            return;
        const QCPRange all = AllKeys();
        if (range.lower < all.lower || range.upper > all.upper) {
            const QCPRange bounded = range.size() >= all.size() ? all : range.bounded(all.lower, all.upper);
            xAxis->setRange(bounded);
            return;
        }
        followAll_ = range.size() >= all.size() - 1e-9 * std::max(1.0, all.size());
        UpdateTimeTicker();
        emit ViewChanged();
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

void ParameterChart::SetAxis(const RecordStore& store, Axis axis)
{
    Plotted wanted = plotted_;
    wanted.axis = axis;
    if (wanted.fields.empty()) {
        plotted_.axis = axis;  // for the next chart
        return;
    }
    Draw(store, wanted);
}

void ParameterChart::Draw(const RecordStore& store, Plotted wanted)
{
    wanted.rows = store.recordCount();
    wanted.generation = store.generation();
    wanted.drawnAsBars = wanted.bars && wanted.rows <= kMaxDrawnBars;
    store_ = &store;
    const bool sameChart = wanted.axis == plotted_.axis && wanted.fields == plotted_.fields && wanted.bars == plotted_.bars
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

void ParameterChart::ComputeTimeSpacing()
{
    // The typical spacing is the median of the steps between neighbours:
    // a pass's own rhythm, whatever the gaps between passes.
    std::vector<double> steps;
    double previous = kNoKey;
    for (int r = 1; r <= plotted_.rows; ++r) {
        const double key = SecondsOf(store_->slot(r).rxTimestamp);
        if (!std::isnan(key) && !std::isnan(previous) && key > previous)
            steps.push_back(key - previous);
        if (!std::isnan(key))
            previous = key;
    }
    if (steps.empty()) {
        gapSeconds_ = 0;  // nothing to measure a gap against
        barSeconds_ = 1;
        return;
    }
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    const double typical = steps[steps.size() / 2];
    gapSeconds_ = kGapSpacings * typical;
    barSeconds_ = 0.8 * typical;
}

void ParameterChart::Rebuild(const RecordStore& store)
{
    ++rebuilds_;
    clearPlottables();
    clearItems();
    series_.clear();
    keys_.clear();
    keyLow_ = std::numeric_limits<double>::infinity();
    keyHigh_ = -keyLow_;
    lineBreaks_ = 0;
    ticker_->labels().clear();
    ShowLegend(!plotted_.fields.empty());
    const bool time = plotted_.axis == Axis::Time;
    xAxis->setTicker(time ? QSharedPointer<QCPAxisTicker>(timeTicker_) : QSharedPointer<QCPAxisTicker>(ticker_));
    if (time)
        ComputeTimeSpacing();

    auto* group = plotted_.drawnAsBars && plotted_.fields.size() > 1 ? new QCPBarsGroup(this) : nullptr;
    if (group) {
        // The bars of one record side by side, filling its slot between them.
        group->setSpacingType(QCPBarsGroup::stPlotCoords);
        group->setSpacing(0);
    }
    const double slot = time ? barSeconds_ : 0.8;
    for (std::size_t s = 0; s < plotted_.fields.size(); ++s) {
        QCPAbstractPlottable* plottable = nullptr;
        if (plotted_.drawnAsBars) {
            auto* bars = new QCPBars(xAxis, yAxis);
            bars->setWidth(group ? slot / static_cast<double>(plotted_.fields.size()) : slot);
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
    DrawLimitLines();
    followAll_ = true;
    Append(store, 1);
}

void ParameterChart::DrawLimitLines()
{
    if (!limits_)
        return;
    for (std::size_t s = 0; s < plotted_.fields.size(); ++s) {
        const FieldLimits& limits = limits_->fields[static_cast<std::size_t>(plotted_.fields[s])];
        const std::pair<std::optional<double>, QColor> lines[] = {
            {limits.redLow, QColor(220, 40, 30)}, {limits.yellowLow, QColor(230, 170, 0)},
            {limits.yellowHigh, QColor(230, 170, 0)}, {limits.redHigh, QColor(220, 40, 30)}};
        for (const auto& [value, colour] : lines) {
            if (!value)
                continue;
            auto* line = new QCPItemStraightLine(this);
            line->setObjectName("limit");
            line->setPen(QPen(colour, 1, Qt::DashLine));
            line->point1->setCoords(0, *value);
            line->point2->setCoords(1, *value);
        }
    }
}

double ParameterChart::KeyOf(int row) const
{
    return plotted_.axis == Axis::Records ? row : SecondsOf(store_->slot(row).rxTimestamp);
}

void ParameterChart::Append(const RecordStore& store, int fromRow)
{
    const int rows = plotted_.rows;
    const bool time = plotted_.axis == Axis::Time;
    const auto count = static_cast<qsizetype>(std::max(0, rows - fromRow + 1));
    // The key of the last record drawn so far, to see a gap to the next.
    double previous = kNoKey;
    for (auto key = keys_.rbegin(); key != keys_.rend() && std::isnan(previous); ++key)
        previous = *key;

    QVector<double> keys;
    keys.reserve(count);
    std::vector<bool> breakBefore;
    for (int r = fromRow; r <= rows; ++r) {
        const double key = KeyOf(r);
        keys_.push_back(key);
        if (!std::isnan(key)) {
            keyLow_ = std::min(keyLow_, key);
            keyHigh_ = std::max(keyHigh_, key);
        }
        if (!time)
            ticker_->labels().append(TimeOfDay(store.slot(r).rxTimestamp));
        if (std::isnan(key))
            continue;
        const bool gap = time && gapSeconds_ > 0 && !std::isnan(previous) && key - previous > gapSeconds_;
        lineBreaks_ += gap;
        breakBefore.push_back(gap);
        keys.append(key);
        previous = key;
    }
    for (std::size_t s = 0; s < series_.size(); ++s) {
        const auto field = static_cast<std::size_t>(plotted_.fields[s]);
        QVector<double> values;
        values.reserve(keys.size());
        for (int r = fromRow; r <= rows; ++r)
            if (!std::isnan(keys_[static_cast<std::size_t>(r - 1)]))
                values.append(store.slot(r).values[field]);
        if (auto* bars = qobject_cast<QCPBars*>(series_[s])) {
            bars->addData(keys, values, true);
        } else if (auto* graph = qobject_cast<QCPGraph*>(series_[s])) {
            // A line stops at a value that is not a number: one goes
            // halfway into every gap between passes.
            QVector<double> brokenKeys, brokenValues;
            brokenKeys.reserve(keys.size());
            brokenValues.reserve(keys.size());
            for (qsizetype i = 0; i < keys.size(); ++i) {
                if (breakBefore[static_cast<std::size_t>(i)]) {
                    const double before = i > 0 ? keys[i - 1] : keys[i] - gapSeconds_;
                    brokenKeys.append((before + keys[i]) / 2);
                    brokenValues.append(kNoKey);
                }
                brokenKeys.append(keys[i]);
                brokenValues.append(values[i]);
            }
            graph->addData(brokenKeys, brokenValues, true);
        }
    }
    if (!time) {
        ticker_->SetRows(rows);
        // Fifty times of day side by side only fit standing upright.
        xAxis->setTickLabelRotation(ticker_->step() > 0 ? 90 : 0);
    } else {
        xAxis->setTickLabelRotation(0);
    }

    // The value axis spans all values drawn (and zero, where bars stand),
    // whether they came in one piece or one by one.
    if (fromRow == 1)
        dataRange_.reset();
    for (std::size_t s = 0; s < series_.size(); ++s)
        for (int r = fromRow; r <= rows; ++r) {
            const double value = store.slot(r).values[static_cast<std::size_t>(plotted_.fields[s])];
            if (!std::isfinite(value) || std::isnan(keys_[static_cast<std::size_t>(r - 1)]))
                continue;
            if (!dataRange_)
                dataRange_ = QCPRange(value, value);
            else
                dataRange_->expand(value);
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
        xAxis->setRange(AllKeys());
    }
    UpdateTimeTicker();
    emit ViewChanged();
    replot(QCustomPlot::rpQueuedReplot);
}

QCPRange ParameterChart::AllKeys() const
{
    if (plotted_.axis == Axis::Records)
        return QCPRange(0.5, plotted_.rows + 0.5);
    if (keyLow_ > keyHigh_)
        return QCPRange(0, 1);
    return QCPRange(keyLow_ - barSeconds_, keyHigh_ + barSeconds_);
}

void ParameterChart::UpdateTimeTicker()
{
    if (plotted_.axis != Axis::Time)
        return;
    // Dates as soon as the view crosses midnight, UTC.
    const QCPRange range = xAxis->range();
    const bool days = std::floor(range.lower / 86400) != std::floor(range.upper / 86400);
    timeTicker_->setDateTimeFormat(days ? "yyyy-MM-dd\nhh:mm" : "hh:mm:ss");
}

int ParameterChart::lineBreaks() const { return lineBreaks_; }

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
    xAxis->setRange(AllKeys());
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

double ParameterChart::ValueAt(std::size_t series, int row) const
{
    return store_->slot(row).values[static_cast<std::size_t>(plotted_.fields[series])];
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

int ParameterChart::RecordAt(const QPoint& position) const
{
    if (plotted_.rows == 0 || !axisRect()->rect().contains(position))
        return 0;
    const double coordinate = xAxis->pixelToCoord(position.x());
    if (plotted_.axis == Axis::Records) {
        const int row = static_cast<int>(std::lround(coordinate));
        return row >= 1 && row <= plotted_.rows ? row : 0;
    }
    int nearest = 0;
    double distance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (!std::isnan(keys_[i]) && std::fabs(keys_[i] - coordinate) < distance) {
            distance = std::fabs(keys_[i] - coordinate);
            nearest = static_cast<int>(i) + 1;
        }
    return nearest;
}

QString ParameterChart::ReadoutAt(const QPoint& position) const
{
    const int row = RecordAt(position);
    if (row == 0)
        return {};
    const std::string& received = store_->slot(row).rxTimestamp;
    QString readout = ParseReceiveTime(received) ? QString::fromLatin1(received.substr(0, 19)) + " UTC"
                                                 : QString::fromLatin1(received);
    readout += QString("  #%1").arg(row);
    const auto& catalogue = FieldCatalogue();
    for (std::size_t s = 0; s < series_.size(); ++s) {
        const int field = plotted_.fields[s];
        const double value = ValueAt(s, row);
        const std::string text = RenderFieldValue(field, value, decimalSeparator_).value_or(GeneralNumberText(value, decimalSeparator_));
        readout += "  " + series_[s]->name() + " " + QString::fromLatin1(text);
        const std::string_view unit = catalogue[static_cast<std::size_t>(field)].unit;
        if (!unit.empty())
            readout += " " + QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
    }
    return readout;
}

QString ParameterChart::ViewStatistics() const
{
    if (plotted_.rows == 0 || series_.empty())
        return {};
    const QCPRange view = xAxis->range();
    QStringList parts;
    for (std::size_t s = 0; s < series_.size(); ++s) {
        double low = std::numeric_limits<double>::infinity(), high = -low, sum = 0;
        int count = 0;
        for (int row = 1; row <= plotted_.rows; ++row) {
            const double key = keys_[static_cast<std::size_t>(row - 1)];
            if (std::isnan(key) || !view.contains(key))
                continue;
            const double value = ValueAt(s, row);
            low = std::min(low, value);
            high = std::max(high, value);
            sum += value;
            ++count;
        }
        if (count == 0)
            continue;
        auto number = [this](double v) { return QString::number(v, 'g', 6).replace('.', decimalSeparator_); };
        const QString numbers = QString("min %1  max %2  mean %3").arg(number(low), number(high), number(sum / count));
        parts << (series_.size() == 1 ? numbers : series_[s]->name() + ": " + numbers);
    }
    return parts.join("   ");
}

void ParameterChart::mousePressEvent(QMouseEvent* event)
{
    pressedAt_ = event->pos();
    inDoubleClick_ = false;
    QCustomPlot::mousePressEvent(event);
}

void ParameterChart::mouseReleaseEvent(QMouseEvent* event)
{
    // A click, not the end of a drag or of a double click, picks the record
    // under the pointer, unless a second click follows in time.
    const bool click = (event->pos() - pressedAt_).manhattanLength() < 4 && !inDoubleClick_;
    QCustomPlot::mouseReleaseEvent(event);
    if (click && event->button() == Qt::LeftButton)
        if (const int row = RecordAt(event->pos())) {
            clickedRow_ = row;
            pendingClick_.start(QApplication::doubleClickInterval());
        }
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
    pendingClick_.stop();
    inDoubleClick_ = true;
    FitAll();
    QCustomPlot::mouseDoubleClickEvent(event);
}

}  // namespace orva::ui
