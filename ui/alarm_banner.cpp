#include "ui/alarm_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orva::ui {
namespace {

bool IsRed(AlarmState state) { return state == AlarmState::RedLow || state == AlarmState::RedHigh; }

// Fixed colours rather than the palette's: the banner has to stand out as
// red or amber on light and dark desktops alike, with text readable on it.
void Colour(QWidget* widget, AlarmState state)
{
    QPalette palette = widget->palette();
    const QColor background = IsRed(state) ? QColor(0xB7, 0x1C, 0x1C) : QColor(0xFF, 0xB3, 0x00);
    const QColor text = IsRed(state) ? QColor(Qt::white) : QColor(Qt::black);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

}  // namespace

AlarmBanner::AlarmBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName("AlarmBanner");
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    line_ = new QLabel(this);
    line_->setObjectName("AlarmText");
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = line_->font();
    bold.setBold(true);
    line_->setFont(bold);
    acknowledge_ = new QPushButton("Acknowledge", this);
    acknowledge_->setObjectName("AcknowledgeAlarms");
    connect(acknowledge_, &QPushButton::clicked, this, &AlarmBanner::Acknowledge);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(line_, 1);
    row->addWidget(acknowledge_);
    hide();
}

void AlarmBanner::Raise(const AlarmEvent& event)
{
    pending_.push_back(event);
    ShowNewest();
}

void AlarmBanner::Acknowledge()
{
    pending_.clear();
    hide();
}

QString AlarmBanner::text() const { return line_->text(); }

void AlarmBanner::ShowNewest()
{
    const AlarmEvent& newest = pending_.back();
    QString text = QString::fromStdString(newest.text);
    if (pending_.size() > 1)
        text += QString("  (%1 more unacknowledged)").arg(pending_.size() - 1);
    line_->setText(text);
    Colour(this, newest.state);
    show();
}

}  // namespace orva::ui
