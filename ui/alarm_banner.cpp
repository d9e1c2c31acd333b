#include "ui/alarm_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace orva::ui {
namespace {

bool IsRed(AlarmState state) { return SeverityOf(state) == AlarmSeverity::Red; }

// "  (2 more unacknowledged: 1 red, 1 yellow)", or nothing when none waits.
QString WaitingText(const PendingAlarms::Waiting& waiting)
{
    if (waiting.total() == 0)
        return {};
    QStringList kinds;
    if (waiting.red > 0)
        kinds << QString("%1 red").arg(waiting.red);
    if (waiting.yellow > 0)
        kinds << QString("%1 yellow").arg(waiting.yellow);
    if (waiting.other > 0)
        kinds << QString("%1 other").arg(waiting.other);
    return QString("  (%1 more unacknowledged: %2)").arg(waiting.total()).arg(kinds.join(", "));
}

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

AlarmBanner::AlarmBanner(const PendingAlarms& pending, QWidget* parent) : QFrame(parent), pending_(pending)
{
    setObjectName("AlarmBanner");
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    line_ = new QLabel(this);
    line_->setObjectName("AlarmText");
    line_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An alarm is read whole: on a narrow window it takes a second line.
    line_->setWordWrap(true);
    QFont bold = line_->font();
    bold.setBold(true);
    line_->setFont(bold);
    acknowledge_ = new QPushButton("Acknowledge", this);
    acknowledge_->setObjectName("AcknowledgeAlarms");
    connect(acknowledge_, &QPushButton::clicked, this, &AlarmBanner::AcknowledgeClicked);
    acknowledgeAll_ = new QPushButton("Acknowledge all", this);
    acknowledgeAll_->setObjectName("AcknowledgeAllAlarms");
    connect(acknowledgeAll_, &QPushButton::clicked, this, &AlarmBanner::AcknowledgeAllClicked);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(line_, 1);
    row->addWidget(acknowledge_);
    row->addWidget(acknowledgeAll_);
    hide();
}

QString AlarmBanner::text() const { return line_->text(); }

void AlarmBanner::Update()
{
    const AlarmEvent* shown = pending_.shown();
    if (!shown) {
        line_->clear();
        hide();
        return;
    }
    const PendingAlarms::Waiting waiting = pending_.waitingBesidesShown();
    line_->setText(QString::fromStdString(shown->text) + WaitingText(waiting));
    acknowledgeAll_->setVisible(waiting.total() > 0);
    Colour(this, shown->state);
    show();
}

}  // namespace orva::ui
