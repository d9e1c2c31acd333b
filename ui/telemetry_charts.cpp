/*
 * Keeps the chart panel in step with the TelemetryModel. The constructor wires the model's signals
 * (field chosen, live records appended, limits changed) and the panel's signals (style, axis, X
 * field) to the methods here. Clicks on either chart go back to the model's Show. Charting a field
 * or group also redraws the X-Y chart from the main chart's records in view. xyFollowsNewest_
 * notes whether that view ends at the newest record, so FollowLive knows whether to feed live
 * records into the X-Y chart.
 */
#include "ui/telemetry_charts.h"

#include "decoder/field_table.h"
#include "ui/chart_panel.h"
#include "ui/field_grid.h"
#include "ui/telemetry_model.h"
#include "ui/xy_chart.h"

namespace orva::ui {

TelemetryCharts::TelemetryCharts(TelemetryModel& model, ChartPanel& panel, const FieldGrid& grid, QObject* parent)
    : QObject(parent), model_(model), panel_(panel), grid_(grid)
{
    // The title follows every SelectedFieldChanged, so it also changes when a load marks a field
    // without the operator choosing one.
    connect(&model_, &TelemetryModel::SelectedFieldChanged, this, &TelemetryCharts::ShowTitle);
    connect(&model_, &TelemetryModel::FieldChosen, this, [this](int k, bool group) {
        if (!group) {
            ChartField(k);
            return;
        }
        // A field without a group: the chart keeps what it shows.
        if (const std::vector<int> fields = ChartGroupOf(k); fields.size() > 1)
            ChartGroup(fields);
    });
    // Only live records are handled here; a load's records are charted through ChartLoadedRecords.
    connect(&model_, &TelemetryModel::RecordsAppended, this,
            [this](int first, std::int64_t left, TelemetryModel::Origin origin) {
                if (origin == TelemetryModel::Origin::Live)
                    FollowLive(first, left);
            });
    // Both charts take the same pointer, which is null when no limits are active.
    connect(&model_, &TelemetryModel::LimitsChanged, this, [this] {
        chart().SetLimits(model_.activeLimits());
        panel_.xyChart().SetLimits(model_.activeLimits());
    });
    connect(&panel_, &ChartPanel::StyleToggled, this, &TelemetryCharts::ToggleStyle);
    // In X-Y mode an axis choice redraws the X-Y chart and leaves the main chart's axis as it is.
    connect(&panel_, &ChartPanel::AxisChosen, this, [this] {
        if (panel_.xyMode())
            ShowXyChart();  // of the records in the chart's view
        else
            ApplyAxis();
    });
    connect(&panel_, &ChartPanel::XFieldChosen, this, &TelemetryCharts::ShowXyChart);
    connect(&panel_.xyChart(), &XyChart::RecordClicked, &model_, &TelemetryModel::Show);
    connect(&chart(), &ParameterChart::RecordClicked, &model_, &TelemetryModel::Show);
}

ParameterChart& TelemetryCharts::chart() const { return panel_.chart(); }

void TelemetryCharts::ChartField(int k, ParameterChart::View view)
{
    // With no records the chart and X-Y chart keep what they showed; ChartGroup has no such check.
    if (model_.records().recordCount() == 0)
        return;
    chart().ChartField(model_.records(), k, grid_.Caption(k), panel_.bars(), view);
    ShowXyChart();
}

void TelemetryCharts::ChartGroup(const std::vector<int>& fields, ParameterChart::View view)
{
    QStringList captions;
    for (const int k : fields)
        captions << grid_.Caption(k);
    chart().ChartGroup(model_.records(), fields, captions, view);
    ShowXyChart();
}

void TelemetryCharts::ToggleStyle()
{
    // The chart on display changes style, group and all; the record shown stays.
    if (model_.records().recordCount() == 0)
        return;
    // No fields on the chart means nothing is charted yet, so the selected field is charted in the
    // panel's new style rather than restyling an empty chart.
    if (chart().fields().empty())
        ChartField(model_.selectedField());
    else
        chart().SetBarsStyle(model_.records(), panel_.bars());
}

void TelemetryCharts::ApplyAxis()
{
    chart().SetAxis(model_.records(), panel_.timeAxis() ? ParameterChart::Axis::Time : ParameterChart::Axis::Records);
}

void TelemetryCharts::ShowXyChart()
{
    if (!panel_.xyMode())
        return;
    const RecordStore& store = model_.records();
    // The X-Y chart covers exactly the main chart's view; with no group charted, the selected
    // field is the only Y.
    const std::vector<std::int32_t> records = chart().RecordsInView();
    std::vector<int> yFields = chart().fields();
    if (yFields.empty())
        yFields = {model_.selectedField()};
    QStringList yCaptions;
    for (const int k : yFields)
        yCaptions << grid_.Caption(k);
    const int xField = panel_.xField();
    panel_.xyChart().Show(store, records, xField, yFields, grid_.Caption(xField), yCaptions);
    // With 500 records stored and the view ending at record 500 the flag is set; a view ending at
    // 480 leaves the X-Y chart as it is while live records come in.
    xyFollowsNewest_ = !records.empty() && records.back() == store.recordCount();
}

void TelemetryCharts::ChartLoadedRecords()
{
    // A group of two or more on the chart is charted again; otherwise the field comes from
    // MarkFieldForLoad, field 1 before any choice.
    const std::vector<int> group = chart().fields();
    const int field = model_.MarkFieldForLoad();
    // The zoom too, where the new records still reach it.
    if (group.size() > 1)
        ChartGroup(group, ParameterChart::View::Keep);
    else
        ChartField(field, ParameterChart::View::Keep);
}

void TelemetryCharts::ShowRecords(int first, int last)
{
    chart().ShowRecords(first, last);
    ShowXyChart();
}

void TelemetryCharts::ShowTitle(int k)
{
    const QString unit = grid_.Unit(k);
    panel_.SetChartTitle(unit.isEmpty() ? grid_.Caption(k) : grid_.Caption(k) + " (" + unit + ")");
}

void TelemetryCharts::FollowLive(int first, std::int64_t left)
{
    const RecordStore& store = model_.records();
    // When the chart cannot take the new records as an extension, the selected field is charted
    // afresh.
    if (!chart().Extend(store, static_cast<int>(left)))
        ChartField(model_.selectedField());
    if (!panel_.xyMode())
        return;
    // An X-Y chart of the newest records takes the new ones as they come.
    XyChart& xy = panel_.xyChart();
    // As many X-Y points leave the front as records left the store; records from `first` to the
    // count are then added only while the X-Y chart follows the newest, so first 501 with 503
    // stored adds 501, 502 and 503.
    xy.DropFront(left);
    for (int n = first; xyFollowsNewest_ && n <= store.recordCount(); ++n)
        xy.Append(store, n);
}

}  // namespace orva::ui
