#include "ui/chart_panel.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "ui/eliding_label.h"
#include "ui/parameter_chart.h"
#include "ui/twips.h"

namespace orva::ui {
namespace {

constexpr int kTitleHeight = 16;  // the chart starts below the title row
constexpr int kMargin = 8;

}  // namespace

ChartPanel::ChartPanel(QWidget* parent)
    : QGroupBox(parent), chart_(new ParameterChart(this)), barsBox_(new QCheckBox("B", this)),
      axisBox_(new QComboBox(this)), statistics_(new ElidingLabel(this))
{
    setObjectName("Frame1");
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(13);
    setFont(title);
    chart_->setFont(parent ? parent->font() : QFont());
    barsBox_->setObjectName("Check1");
    barsBox_->setFont(parent ? parent->font() : QFont());
    barsBox_->setChecked(true);
    barsBox_->setToolTip("Bars or line");
    connect(barsBox_, &QCheckBox::clicked, this, &ChartPanel::StyleToggled);

    axisBox_->setObjectName("ChartAxis");
    axisBox_->setFont(barsBox_->font());
    axisBox_->addItems({"records", "time"});
    axisBox_->setToolTip("Along the records, or along UTC time with a gap between passes");
    connect(axisBox_, &QComboBox::activated, this, &ChartPanel::AxisChosen);

    statistics_->setObjectName("ChartStatistics");
    statistics_->setFont(barsBox_->font());
    statistics_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(chart_, &ParameterChart::ViewChanged, this, &ChartPanel::ShowViewStatistics);
}

bool ChartPanel::timeAxis() const { return axisBox_->currentIndex() == 1; }

void ChartPanel::SetTimeAxis(bool time) { axisBox_->setCurrentIndex(time ? 1 : 0); }

void ChartPanel::ShowViewStatistics()
{
    statistics_->SetFullText(chart_->ViewStatistics());
}

bool ChartPanel::bars() const { return barsBox_->isChecked(); }

void ChartPanel::SetBars(bool bars) { barsBox_->setChecked(bars); }

void ChartPanel::ShowControls(bool shown)
{
    barsBox_->setVisible(shown);
    axisBox_->setVisible(shown);
}

void ChartPanel::SetChartTitle(const QString& title)
{
    setTitle(title);
    LayOutTitleRow();
}

void ChartPanel::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    chart_->setGeometry(kMargin, kTitleHeight, width() - 2 * kMargin, height() - kTitleHeight - kMargin);
    LayOutTitleRow();
}

void ChartPanel::LayOutTitleRow()
{
    const QSize box = barsBox_->sizeHint();
    barsBox_->setGeometry(width() - kMargin - box.width(), 0, box.width(), kTitleHeight);
    barsBox_->raise();
    const int axisWidth = 72;
    axisBox_->setGeometry(barsBox_->x() - 6 - axisWidth, 0, axisWidth, kTitleHeight);
    // The statistics take the room between the title and the axis choice.
    const int titleWidth = QFontMetrics(font()).horizontalAdvance(title()) + 24;
    statistics_->setGeometry(titleWidth, 0, std::max(0, axisBox_->x() - 8 - titleWidth), kTitleHeight);
}

}  // namespace orva::ui
