#include "ui/live_status.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "ui/connection_lamp.h"

namespace orva::ui {

LiveStatus::LiveStatus(QWidget* parent)
    : QWidget(parent), toggle_(new QCheckBox("TCP client", this)), lamp_(new QWidget(this)), text_(new QLabel(this)),
      detail_(new QLabel(this)), refresh_(new QTimer(this))
{
    setObjectName("LiveStatus");
    toggle_->setObjectName("Check5");
    lamp_->setObjectName("Shape10");
    lamp_->setFixedSize(17, 9);
    lamp_->setAutoFillBackground(true);
    // Filled with the palette's window colour, where SetLamp puts the
    // state's colour; in the menu bar a child would inherit its button role.
    lamp_->setBackgroundRole(QPalette::Window);
    SetLamp(QColor(192, 192, 192));
    text_->setObjectName("Label2");
    // The state reads as a note beside the box, in the desktop's own dimmed colour.
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    text_->setPalette(palette);
    detail_->setObjectName("LiveDetail");
    refresh_->setObjectName("Timer1");
    refresh_->setInterval(1000);
    connect(toggle_, &QCheckBox::clicked, this, &LiveStatus::Toggled);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(toggle_);
    row->addSpacing(8);
    row->addWidget(lamp_);
    row->addWidget(text_);
    row->addSpacing(16);
    row->addWidget(detail_, 1);
}

void LiveStatus::ShowState(int state)
{
    const auto display = DisplayOfState(state);
    if (!display)
        return;
    SetLamp(QColor(display->lamp.red, display->lamp.green, display->lamp.blue));
    text_->setText(QString::fromLatin1(display->text.data(), static_cast<qsizetype>(display->text.size())));
    TakeRoomForTexts();
}

void LiveStatus::ShowText(const QString& text)
{
    text_->setText(text);
    TakeRoomForTexts();
}

void LiveStatus::ShowDetail(const QString& text)
{
    detail_->setText(text);
    TakeRoomForTexts();
}

void LiveStatus::TakeRoomForTexts()
{
    // The menu bar sizes its corner widget when the widget is shown and
    // never again as its texts grow: they would run past the window's edge
    // ("Connection lo"). Shown once more, it gets the room it needs now.
    if (size() == sizeHint() || !isVisible())
        return;
    QEvent shown(QEvent::ShowToParent);
    QCoreApplication::sendEvent(this, &shown);
}

void LiveStatus::SetLamp(const QColor& colour)
{
    QPalette palette = lamp_->palette();
    palette.setColor(QPalette::Window, colour);
    lamp_->setPalette(palette);
}

}  // namespace orva::ui
