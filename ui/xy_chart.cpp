/*
 * Draws one X field against one or more Y fields as scatters, coloured by when each record was
 * received. Show builds an XyPoints from the store and, for each Y series, makes kColourBands+1
 * graphs: one per time band of the gradient, plus a final grey one for points without a time
 * share. AddPoints sorts a series' points from a given index into those graphs, so Append passes
 * only the points it added. NearestPoint, RecordAt and ReadoutAt turn a pointer position into the
 * closest drawn point, its record and a readout for PlotPointer. Record numbers are stored with
 * dropped_ added and are mapped back on reading.
 */
#include "ui/xy_chart.h"

#include <QVBoxLayout>

#include <cmath>

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "ui/limit_lines.h"
#include "ui/plot_pointer.h"

namespace orva::ui {
namespace {

// Both the band graphs and the colour scale use this gradient, so a point's colour matches the
// time on the scale.
QCPColorGradient Gradient() { return QCPColorGradient(QCPColorGradient::gpSpectrum); }

// The scatter of each Y field: the colour tells the time, the shape the field.
constexpr QCPScatterStyle::ScatterShape kShapes[] = {QCPScatterStyle::ssDisc, QCPScatterStyle::ssSquare,
                                                     QCPScatterStyle::ssTriangle};

QString WithUnit(int field, double value)
{
    // Six significant digits, e.g. 3.14159265 becomes "3.14159" and 1234567 becomes "1.23457e+06".
    QString text = QString::number(value, 'g', 6);
    const std::string_view unit = FieldCatalogue()[static_cast<std::size_t>(field)].unit;
    if (!unit.empty())
        text += " " + QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
    return text;
}

}  // namespace

XyChart::XyChart(QWidget* parent)
    : QWidget(parent), plot_(new QCustomPlot(this)), colourScale_(new QCPColorScale(plot_))
{
    setObjectName("XyChart");
    plot_->setObjectName("XyPlot");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);
    QFont small("Liberation Sans");
    small.setPixelSize(10);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis})
        axis->setTickLabelFont(small);
    plot_->setNoAntialiasingOnDrag(true);
    plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);

    // The colour scale beside the plot, in UTC time of day.
    plot_->plotLayout()->addElement(0, 1, colourScale_);
    colourScale_->setType(QCPAxis::atRight);
    colourScale_->setGradient(Gradient());
    colourScale_->setBarWidth(8);
    colourScale_->axis()->setTickLabelFont(small);
    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setDateTimeSpec(Qt::UTC);
    ticker->setDateTimeFormat("hh:mm:ss");
    ticker->setTickCount(4);
    colourScale_->axis()->setTicker(ticker);
    colourScale_->axis()->setLabel("UTC");
    // The margin group aligns the plot's top and bottom margins with the colour scale's, so their
    // heights match.
    auto* margins = new QCPMarginGroup(plot_);
    plot_->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
    colourScale_->setMarginGroup(QCP::msBottom | QCP::msTop, margins);

    PlotPointer::Chart pointed;
    // PlotPointer gives positions in plot_'s coordinates; adding plot_->pos() turns them into this
    // widget's, which NearestPoint subtracts again.
    pointed.recordAt = [this](const QPoint& at) { return RecordAt(at + plot_->pos()); };
    pointed.readoutAt = [this](const QPoint& at) { return ReadoutAt(at + plot_->pos()); };
    pointed.fitAll = [this] { FitAll(); };
    auto* pointer = new PlotPointer(plot_, std::move(pointed));
    connect(pointer, &PlotPointer::RecordClicked, this, &XyChart::RecordClicked);
}

XyChart::~XyChart() = default;

void XyChart::replot()
{
    // A hidden widget may not have laid out plot_; giving it this widget's rect lets the replot
    // draw at the right size.
    if (!isVisible() && plot_->geometry() != rect())
        plot_->setGeometry(rect());
    plot_->replot();
}

QRect XyChart::plotArea() const { return plot_->axisRect()->rect().translated(plot_->pos()); }

int XyChart::BandOf(double timeShare)
{
    // A point without a time share goes to the extra grey graph at index kColourBands.
    if (std::isnan(timeShare))
        return kColourBands;
    // A share of 1.0 gives kColourBands and is clamped into the last band; shares below 0 go to
    // band 0.
    const int band = static_cast<int>(std::floor(timeShare * kColourBands));
    return std::clamp(band, 0, kColourBands - 1);
}

QCPGraph* XyChart::Band(std::size_t s, int band) const { return bands_[s][static_cast<std::size_t>(band)]; }

void XyChart::Show(const RecordStore& store, std::span<const std::int32_t> records, int xField,
                   const std::vector<int>& yFields, const QString& xCaption, const QStringList& yCaptions)
{
    store_ = &store;
    // Restarts the offset that Append adds to record numbers, since this XyPoints is built from
    // the store as it is now.
    dropped_ = 0;
    xCaption_ = xCaption;
    yCaptions_ = yCaptions;
    points_ = std::make_unique<XyPoints>(store, records, xField, yFields);
    plot_->clearPlottables();
    plot_->clearItems();
    bands_.assign(yFields.size(), {});
    QCPColorGradient gradient = Gradient();
    for (std::size_t s = 0; s < yFields.size(); ++s) {
        // Series beyond the third reuse the last shape; only the colour still tells them apart.
        const auto shape = kShapes[std::min(s, std::size(kShapes) - 1)];
        for (int band = 0; band <= kColourBands; ++band) {
            auto* graph = plot_->addGraph();
            graph->setLineStyle(QCPGraph::lsNone);
            // Each band samples the gradient at its middle, (band + 0.5) / kColourBands: with 4
            // bands, band 0 samples 0.125 and band 3 samples 0.875.
            const QColor colour = band == kColourBands ? QColor(Qt::gray)
                                                       : gradient.color((band + 0.5) / kColourBands, QCPRange(0, 1));
            graph->setScatterStyle(QCPScatterStyle(shape, colour, colour, 4));
            graph->setAntialiased(false);  // thousands of small points: no visible gain
            graph->setName(yCaptions.value(static_cast<qsizetype>(s)));
            bands_[s].push_back(graph);
        }
        AddPoints(s, 0);
    }
    plot_->xAxis->setLabel(xCaption);
    plot_->yAxis->setLabel(yCaptions.join(", "));
    const double first = points_->firstSeconds(), last = points_->lastSeconds();
    // Without timed points the scale shows 0..1; a single time, with last equal to first, is
    // widened by one second so the range is not empty.
    colourScale_->setDataRange(std::isnan(first) ? QCPRange(0, 1) : QCPRange(first, last > first ? last : first + 1));
    DrawLimitLines();
    FitAll();
}

void XyChart::AddPoints(std::size_t s, std::size_t from)
{
    const XyPoints::Series& series = points_->series()[s];
    // Points are gathered per band first, so each graph gets a single addData call.
    std::vector<QVector<double>> keys(kColourBands + 1), values(kColourBands + 1);
    for (std::size_t i = from; i < series.x.size(); ++i) {
        const auto band = static_cast<std::size_t>(BandOf(series.timeShares[i]));
        keys[band].append(series.x[i]);
        values[band].append(series.y[i]);
    }
    for (int band = 0; band <= kColourBands; ++band)
        if (!keys[static_cast<std::size_t>(band)].isEmpty())
            Band(s, band)->addData(keys[static_cast<std::size_t>(band)], values[static_cast<std::size_t>(band)]);
}

void XyChart::Append(const RecordStore& store, std::int32_t number)
{
    if (!points_)
        return;
    // Series lengths before the append; AddPoints then passes on only the new points.
    std::vector<std::size_t> before;
    for (const XyPoints::Series& series : points_->series())
        before.push_back(series.x.size());
    // Stored with dropped_ added; RecordAt subtracts it again to get the store's number.
    points_->Append(store.slot(number), static_cast<std::int32_t>(number + dropped_));
    for (std::size_t s = 0; s < before.size(); ++s)
        AddPoints(s, before[s]);
    // A queued replot merges appends that arrive together into one repaint.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void XyChart::FitAll()
{
    auto withMargin = [](const std::optional<Summary>& range) {
        if (!range)
            return QCPRange(0, 1);
        // Five per cent on each side, e.g. 10..30 becomes 9..31; a zero span gets 1 on each side
        // and a missing range shows 0..1.
        const double span = range->max - range->min;
        const double margin = span > 0 ? span * 0.05 : 1;
        return QCPRange(range->min - margin, range->max + margin);
    };
    plot_->xAxis->setRange(withMargin(points_ ? points_->XRange() : std::nullopt));
    plot_->yAxis->setRange(withMargin(points_ ? points_->YRange() : std::nullopt));
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void XyChart::DrawLimitLines()
{
    // Without limits or without points there are no lines to draw.
    if (!limits_ || !points_)
        return;
    auto limitsOf = [this](int field) { return limits_->fields[static_cast<std::size_t>(field)]; };
    // The X field's limits become vertical lines and each Y field's become horizontal ones.
    AddLimitLines(*plot_, limitsOf(points_->xField()), Qt::Vertical);
    for (const XyPoints::Series& series : points_->series())
        AddLimitLines(*plot_, limitsOf(series.field), Qt::Horizontal);
}

XyChart::Nearest XyChart::NearestPoint(const QPoint& position) const
{
    Nearest nearest;
    const QPoint at = position - plot_->pos();
    if (!points_ || !plot_->axisRect()->rect().contains(at))
        return nearest;
    // Only points within kNearPixels count; squared distances avoid a square root, and with <= a
    // later point wins a tie.
    double best = kNearPixels * kNearPixels;
    for (std::size_t s = 0; s < points_->series().size(); ++s) {
        const XyPoints::Series& series = points_->series()[s];
        for (std::size_t i = 0; i < series.x.size(); ++i) {
            const double dx = plot_->xAxis->coordToPixel(series.x[i]) - at.x();
            const double dy = plot_->yAxis->coordToPixel(series.y[i]) - at.y();
            if (dx * dx + dy * dy <= best) {
                best = dx * dx + dy * dy;
                nearest = {s, i, true};
            }
        }
    }
    return nearest;
}

int XyChart::RecordAt(const QPoint& position) const
{
    const Nearest nearest = NearestPoint(position);
    if (!nearest.found)
        return 0;
    // A number outside 1..recordCount, such as a record no longer in the store, gives 0, meaning
    // no record.
    const std::int64_t number = points_->series()[nearest.series].records[nearest.index] - dropped_;
    return number >= 1 && store_ && number <= store_->recordCount() ? static_cast<int>(number) : 0;
}

QString XyChart::ReadoutAt(const QPoint& position) const
{
    const Nearest nearest = NearestPoint(position);
    // Zero also when the point's record is outside the store, and then the readout is empty.
    const int record = RecordAt(position);
    if (!nearest.found || record == 0)
        return {};
    const XyPoints::Series& series = points_->series()[nearest.series];
    // At most the first 19 characters of the received timestamp are shown, followed by "UTC".
    const std::string& received = store_->slot(record).rxTimestamp;
    return QString("#%1  %2  %3 %4  %5 %6")
        .arg(record)
        .arg(QString::fromLatin1(received.substr(0, 19)) + " UTC")
        .arg(xCaption_, WithUnit(points_->xField(), series.x[nearest.index]))
        .arg(yCaptions_.value(static_cast<qsizetype>(nearest.series)), WithUnit(series.field, series.y[nearest.index]));
}

}  // namespace orva::ui
