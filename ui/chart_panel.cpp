/*
 * Builds the chart's group box and keeps its controls in step with the chart shown: index 0, 1 or
 * 2 of the axis box means records, time or X-Y. Only X-Y hides the records chart and shows the X-Y
 * chart with its X field box. Index changes made in code do not emit activated, so SetTimeAxis
 * sets the visibility itself. User choices go out through AxisChosen, XFieldChosen and
 * StyleToggled for the owner to act on.
 */
#include "ui/chart_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/eliding_label.h"
#include "ui/parameter_chart.h"
#include "ui/xy_chart.h"

namespace orva::ui {

ChartPanel::ChartPanel(QWidget* parent)
    : QGroupBox(parent), chart_(new ParameterChart(this)), xyChart_(new XyChart(this)), xFieldBox_(new QComboBox(this)),
      barsBox_(new QCheckBox("B", this)), axisBox_(new QComboBox(this)), statistics_(new ElidingLabel(this))
{
    setObjectName("Frame1");
    QFont regular = font();
    regular.setBold(false);  // said outright, so the parts do not take the title's weight
    QFont title = regular;
    title.setBold(true);
    setFont(title);
    chart_->setFont(regular);
    barsBox_->setObjectName("Check1");
    barsBox_->setFont(regular);
    barsBox_->setChecked(true);
    barsBox_->setToolTip("Bars or line");
    connect(barsBox_, &QCheckBox::clicked, this, &ChartPanel::StyleToggled);

    axisBox_->setObjectName("ChartAxis");
    axisBox_->setFont(barsBox_->font());
    axisBox_->addItems({"records", "time", "X-Y"});
    axisBox_->setToolTip("Along the records, along UTC time with a gap between passes, or against another value");
    // activated fires only on a user's choice, not on SetTimeAxis, so the charts are swapped here
    // before the owner is told.
    connect(axisBox_, &QComboBox::activated, this, [this] {
        ShowXyChart(xyMode());
        emit AxisChosen();
    });

    xFieldBox_->setObjectName("ChartXField");
    xFieldBox_->setFont(barsBox_->font());
    xFieldBox_->setToolTip("The value along the horizontal axis of the X-Y chart");
    connect(xFieldBox_, &QComboBox::activated, this, &ChartPanel::XFieldChosen);
    xyChart_->setFont(regular);

    statistics_->setObjectName("ChartStatistics");
    statistics_->setFont(barsBox_->font());
    statistics_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each change of the records chart's view refreshes the minimum, maximum and mean line.
    connect(chart_, &ParameterChart::ViewChanged, this, &ChartPanel::ShowViewStatistics);

    // Under the title: the statistics, then the axis choice and "B" at the
    // right edge, all clear of the plot; the chart takes the rest.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    controls->addWidget(statistics_, 1);
    controls->addWidget(xFieldBox_);
    controls->addWidget(axisBox_);
    controls->addWidget(barsBox_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 4);
    column->setSpacing(0);
    column->addLayout(controls);
    // Both charts stretch alike, and ShowXyChart shows one and hides the other, so the one shown
    // takes all the height.
    column->addWidget(chart_, 1);
    column->addWidget(xyChart_, 1);
    // The panel starts on the records chart with the X field box hidden.
    ShowXyChart(false);
}

bool ChartPanel::xyMode() const { return axisBox_->currentIndex() == 2; }

void ChartPanel::ShowXyChart(bool shown)
{
    chart_->setVisible(!shown);
    xyChart_->setVisible(shown);
    xFieldBox_->setVisible(shown);
}

void ChartPanel::SetXFieldCaptions(const QStringList& captions)
{
    // The field is read before clear(), which leaves the box with no current index.
    const int field = xField();
    xFieldBox_->clear();
    xFieldBox_->addItems(captions);
    SetXField(field);
}

// -1, the index of an empty box, is reported as field 0.
int ChartPanel::xField() const { return std::max(0, xFieldBox_->currentIndex()); }

void ChartPanel::SetXField(int field) { xFieldBox_->setCurrentIndex(field); }

bool ChartPanel::timeAxis() const { return axisBox_->currentIndex() == 1; }

void ChartPanel::SetTimeAxis(bool time)
{
    axisBox_->setCurrentIndex(time ? 1 : 0);
    // setCurrentIndex does not emit activated, so the X-Y chart is hidden here.
    ShowXyChart(false);
}

void ChartPanel::ShowViewStatistics() { statistics_->SetFullText(chart_->ViewStatistics()); }

bool ChartPanel::bars() const { return barsBox_->isChecked(); }

void ChartPanel::SetBars(bool bars) { barsBox_->setChecked(bars); }

void ChartPanel::ShowControls(bool shown)
{
    barsBox_->setVisible(shown);
    axisBox_->setVisible(shown);
    // The X field box comes back only when X-Y is the chosen axis.
    xFieldBox_->setVisible(shown && xyMode());
}

void ChartPanel::SetChartTitle(const QString& title) { setTitle(title); }

}  // namespace orva::ui
