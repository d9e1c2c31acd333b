#pragma once

#include <QGroupBox>

class QCheckBox;

namespace orva::ui {

class ParameterChart;

// The chart and its title ("Frame1"), with the "B" box ("Check1") that
// switches bars and line in the title row, clear of the axis labels.
class ChartPanel final : public QGroupBox {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget* parent = nullptr);

    ParameterChart& chart() const { return *chart_; }
    bool bars() const;
    // Hides the controls that do not belong in a screenshot, or shows them again.
    void ShowControls(bool shown);

signals:
    void StyleToggled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ParameterChart* chart_;
    QCheckBox* barsBox_;
};

}  // namespace orva::ui
