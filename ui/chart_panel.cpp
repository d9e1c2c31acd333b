#include "ui/chart_panel.h"

#include <QCheckBox>

#include "ui/parameter_chart.h"
#include "ui/twips.h"

namespace orva::ui {
namespace {

constexpr int kTitleHeight = 16;  // the chart starts below the title row
constexpr int kMargin = 8;

}  // namespace

ChartPanel::ChartPanel(QWidget* parent)
    : QGroupBox(parent), chart_(new ParameterChart(this)), barsBox_(new QCheckBox("B", this))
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
}

bool ChartPanel::bars() const { return barsBox_->isChecked(); }

void ChartPanel::ShowControls(bool shown) { barsBox_->setVisible(shown); }

void ChartPanel::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    chart_->setGeometry(kMargin, kTitleHeight, width() - 2 * kMargin, height() - kTitleHeight - kMargin);
    const QSize box = barsBox_->sizeHint();
    barsBox_->setGeometry(width() - kMargin - box.width(), 0, box.width(), kTitleHeight);
    barsBox_->raise();
}

}  // namespace orva::ui
