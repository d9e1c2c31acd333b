#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

#include "ui/parameter_chart.h"

namespace orva::ui {

class ChartPanel;
class FieldGrid;
class TelemetryModel;

// Keeps the chart panel on the model's records: the charted field or group
// as the operator chose it, the chart's style and axis, and the X-Y chart
// of the records in the chart's view. None of it moves the record shown.
class TelemetryCharts final : public QObject {
    Q_OBJECT
public:
    TelemetryCharts(TelemetryModel& model, ChartPanel& panel, const FieldGrid& grid, QObject* parent = nullptr);

    // A chart of what is charted already may keep the operator's zoom.
    void ChartField(int k, ParameterChart::View view = ParameterChart::View::ShowAll);
    // Two or three fields together.
    void ChartGroup(const std::vector<int>& fields, ParameterChart::View view = ParameterChart::View::ShowAll);
    // "B": the chart on display in the other style.
    void ToggleStyle();
    // The axis the panel shows now.
    void ApplyAxis();
    // In X-Y: the chart of the X field against the charted field (or
    // group), of the records in the chart's view.
    void ShowXyChart();
    // After a file of a load: the operator's chart, group and all (field 1
    // the first time), over the new records, keeping the zoom where they reach it.
    void ChartLoadedRecords();
    // The chart zoomed to records first to last.
    void ShowRecords(int first, int last);

    ParameterChart& chart() const;

private:
    // The field on the chart's title.
    void ShowTitle(int k);
    // New live records from `first` on; `left` old ones were pushed out.
    void FollowLive(int first, std::int64_t left);

    TelemetryModel& model_;
    ChartPanel& panel_;
    const FieldGrid& grid_;
    bool xyFollowsNewest_ = false;  // the X-Y chart holds the newest record: live ones join it
};

}  // namespace orva::ui
