#include "ui/live_status.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include <algorithm>

#include "ui/connection_lamp.h"
#include "ui/twips.h"

namespace orva::ui {

LiveStatus::LiveStatus(QWidget* parent)
    : QWidget(parent), toggle_(new QCheckBox("TCP client", this)), lamp_(new QWidget(this)),
      text_(new QLabel(this)), detail_(new QLabel(this)), refresh_(new QTimer(this))
{
    setObjectName("LiveStatus");
    toggle_->setObjectName("Check5");
    toggle_->setGeometry(TwipRect(120, 120, 1215, 255));
    lamp_->setObjectName("Shape10");
    lamp_->setGeometry(TwipRect(1560, 180, 255, 135));
    lamp_->setAutoFillBackground(true);
    SetLamp(QColor(192, 192, 192));
    text_->setObjectName("Label2");
    text_->setGeometry(TwipRect(1920, 120, 5175, 255));
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 128, 128));
    text_->setPalette(palette);
    detail_->setObjectName("LiveDetail");
    refresh_->setObjectName("Timer1");
    refresh_->setInterval(1000);
    connect(toggle_, &QCheckBox::clicked, this, &LiveStatus::Toggled);
    resize(text_->geometry().right() + 1, Px(480));
}

void LiveStatus::ShowState(int state)
{
    const auto display = DisplayOfState(state);
    if (!display)
        return;
    SetLamp(QColor(display->lamp.red, display->lamp.green, display->lamp.blue));
    text_->setText(QString::fromLatin1(display->text.data(), static_cast<qsizetype>(display->text.size())));
}

void LiveStatus::ShowText(const QString& text) { text_->setText(text); }

void LiveStatus::ShowDetail(const QString& text) { detail_->setText(text); }

void LiveStatus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The state texts are short: the detail starts at the middle of the line.
    const QRect state = text_->geometry();
    const int left = state.left() + text_->fontMetrics().horizontalAdvance("Peer is closing the connection") + 16;
    detail_->setGeometry(left, state.top(), std::max(0, width() - left - 8), state.height());
}

void LiveStatus::SetLamp(const QColor& colour)
{
    QPalette palette = lamp_->palette();
    palette.setColor(QPalette::Window, colour);
    lamp_->setPalette(palette);
}

}  // namespace orva::ui
