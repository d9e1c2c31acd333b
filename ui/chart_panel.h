#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;

namespace orva::ui {

class ElidingLabel;
class ParameterChart;

// The chart and its title ("Frame1"). A row under the title holds minimum,
// maximum and mean of the records in view ("ChartStatistics"), the choice
// of axis, records or time ("ChartAxis"), and the "B" box ("Check1") that
// switches bars and line, all clear of the plot and its labels.
class ChartPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);

    ParameterChart& chart() const { return *chart_; }
    bool bars() const;
    void SetBars(bool bars);
    // "records" or "time" along the chart's horizontal axis.
    bool timeAxis() const;
    void SetTimeAxis(bool time);
    // The field (or group) charted, with its unit.
    void SetChartTitle(const QString& title);
    // Hides the controls that do not belong in a screenshot, or shows them again.
    void ShowControls(bool shown);

signals:
    void StyleToggled();
    void AxisChosen();

private:
    void ShowViewStatistics();

    ParameterChart* chart_;
    QCheckBox* barsBox_;
    QComboBox* axisBox_;
    ElidingLabel* statistics_;
};

}  // namespace orva::ui
