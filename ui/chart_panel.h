#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;

namespace orva::ui {

class ElidingLabel;
class ParameterChart;
class XyChart;

// The chart and its title ("Frame1"). A row under the title holds minimum,
// maximum and mean of the records in view ("ChartStatistics"), the choice
// of axis, records, time or X-Y ("ChartAxis"), the X field of the X-Y chart
// ("ChartXField", only there), and the "B" box ("Check1") that switches
// bars and line, all clear of the plot and its labels. In X-Y the chart of
// one value against another stands in the chart's place; the chart keeps
// its view behind it.
class ChartPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);

    ParameterChart& chart() const { return *chart_; }
    XyChart& xyChart() const { return *xyChart_; }
    bool bars() const;
    void SetBars(bool bars);
    // "records" or "time" along the chart's horizontal axis.
    bool timeAxis() const;
    void SetTimeAxis(bool time);
    // One value against another, in place of the chart.
    bool xyMode() const;
    // The fields the X-Y chart can take as X, by their captions (field order).
    void SetXFieldCaptions(const QStringList& captions);
    int xField() const;
    void SetXField(int field);
    // The field (or group) charted, with its unit.
    void SetChartTitle(const QString& title);
    // Hides the controls that do not belong in a screenshot, or shows them again.
    void ShowControls(bool shown);

signals:
    void StyleToggled();
    void AxisChosen();
    void XFieldChosen();

private:
    void ShowViewStatistics();

    void ShowXyChart(bool shown);

    ParameterChart* chart_;
    XyChart* xyChart_;
    QComboBox* xFieldBox_;
    QCheckBox* barsBox_;
    QComboBox* axisBox_;
    ElidingLabel* statistics_;
};

}  // namespace orva::ui
