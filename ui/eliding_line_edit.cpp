#include "ui/eliding_line_edit.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace orva::ui {
namespace {

// QLineEdit keeps this much room between its frame and its text.
constexpr int kInnerMargin = 2;
// A shortened part keeps this many characters at each end, or it is not worth showing.
constexpr int kPartEnds = 3;

}  // namespace

QString FitText(const QString& text, const QString& part, const QFontMetrics& metrics, int room, Qt::TextElideMode mode)
{
    if (metrics.horizontalAdvance(text) <= room)
        return text;
    const qsizetype at = part.isEmpty() ? -1 : text.indexOf(part);
    if (at < 0)
        return metrics.elidedText(text, mode, room);
    const QString before = text.left(at);
    const QString after = text.mid(at + part.size());
    const int partRoom = room - metrics.horizontalAdvance(before) - metrics.horizontalAdvance(after);
    const QString shortest = part.left(kPartEnds) + QChar(0x2026) + part.right(kPartEnds);
    if (part.size() > 2 * kPartEnds && partRoom >= metrics.horizontalAdvance(shortest))
        return before + metrics.elidedText(part, Qt::ElideMiddle, partRoom) + after;
    return metrics.elidedText(text, Qt::ElideRight, room);
}

ElidingLineEdit::ElidingLineEdit(QWidget* parent, Qt::TextElideMode mode) : QLineEdit(parent), mode_(mode)
{
    regular_ = font();
    connect(this, &QLineEdit::textChanged, this, &ElidingLineEdit::Fit);
    // A new message in a read-only box shows from its start even while the
    // operator has the box (to copy from it): nobody is typing at its end.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (isReadOnly())
            setCursorPosition(0);
    });
}

void ElidingLineEdit::SetNarrowFont(const QFont& font)
{
    narrow_ = font;
    Fit();
}

void ElidingLineEdit::SetTextShorteningPart(const QString& text, const QString& part)
{
    part_ = part;
    if (text == this->text())
        Fit();  // the same text may come with another part
    else
        setText(text);
}

int ElidingLineEdit::TextRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kInnerMargin;
}

void ElidingLineEdit::Fit()
{
    fitting_ = true;
    const QString full = text();
    const int room = TextRoom();
    QFont chosen = regular_;
    if (narrow_ && QFontMetrics(regular_).horizontalAdvance(full) > room)
        chosen = *narrow_;
    if (font() != chosen)
        setFont(chosen);
    shown_ = FitText(full, part_, QFontMetrics(chosen), room, mode_);
    elided_ = shown_ != full;
    setToolTip(elided_ ? full : QString());
    if (!hasFocus())
        setCursorPosition(0);  // the start of the text, not its end, is what shows
    fitting_ = false;
    update();
}

void ElidingLineEdit::paintEvent(QPaintEvent* event)
{
    if (!elided_ || hasFocus()) {
        QLineEdit::paintEvent(event);  // editing shows the whole text, scrolling
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    room = room.marginsRemoved(textMargins()).adjusted(kInnerMargin, 0, -kInnerMargin, 0);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, static_cast<int>(alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter, shown_);
}

void ElidingLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    Fit();
}

void ElidingLineEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !fitting_) {
        regular_ = font();  // somebody chose a new regular face
        Fit();
    }
}

void ElidingLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Fit();
}

}  // namespace orva::ui
