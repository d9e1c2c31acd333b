/*
 * Draws a label's text cut with an ellipsis when it is wider than the label, while text() keeps
 * the whole string. The tooltip carries the whole text only while it is cut, and is refreshed on
 * each new text and each resize.
 */
#include "ui/eliding_label.h"

#include <QPainter>

#include <algorithm>

namespace orva::ui {

ElidingLabel::ElidingLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {}

void ElidingLabel::SetFullText(const QString& text)
{
    setText(text);
    UpdateToolTip();
}

bool ElidingLabel::elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

QSize ElidingLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    // The smaller of the whole text's width and two letters around an ellipsis, so a short text
    // asks for no more than it needs.
    return {std::min(whole.width(), fontMetrics().horizontalAdvance("M…M")), whole.height()};
}

void ElidingLabel::UpdateToolTip() { setToolTip(elided() ? text() : QString()); }

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    if (!elided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect room = contentsRect();
    painter.drawText(room, static_cast<int>(alignment()), fontMetrics().elidedText(text(), mode_, room.width()));
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

}  // namespace orva::ui
