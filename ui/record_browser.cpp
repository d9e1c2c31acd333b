/*
 * Ties a scroll bar, a read-only counter and a go-to box into one row for stepping through records
 * numbered from 1. The operator's moves reach Moved through the scroll bar's valueChanged, which
 * also refreshes the counter. SetMaximum and MoveTo block that signal, and SetMaximum emits Moved
 * itself only when the new range pushed the value. The go-to box only passes its trimmed text on
 * through GoToRequested.
 */
#include "ui/record_browser.h"

#include <algorithm>
#include <optional>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>

#include "ui/eliding_line_edit.h"
#include "ui/narrow_font.h"

namespace orva::ui {

RecordBrowser::RecordBrowser(QWidget* parent)
    : QWidget(parent), goTo_(new QLineEdit(this)), counter_(new ElidingLineEdit(this, Qt::ElideLeft)),
      scrollBar_(new QScrollBar(Qt::Horizontal, this))
{
    setObjectName("RecordBrowser");
    goTo_->setObjectName("GoTo");
    goTo_->setPlaceholderText("go to");
    goTo_->setToolTip("Go to a record number, or the record nearest a UTC time:\n"
                      "YYYY-MM-DD HH:MM[:SS], or HH:MM[:SS] on the day shown");
    connect(goTo_, &QLineEdit::returnPressed, this, [this] { emit GoToRequested(goTo_->text().trimmed()); });

    counter_->setObjectName("Text2");
    counter_->setReadOnly(true);
    counter_->setFrame(false);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counter_->SetNarrowFont(NarrowFont(font()));
    QPalette palette = counter_->palette();
    // Base takes the window colour, so the read-only counter reads as a label rather than an input
    // box.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    counter_->setPalette(palette);

    scrollBar_->setObjectName("HScroll1");
    scrollBar_->setFocusPolicy(Qt::StrongFocus);
    scrollBar_->setSingleStep(1);
    // The range stays 1 to 1 until SetMaximum; with no records the bar rests at 1 and position
    // reports 0.
    scrollBar_->setRange(1, 1);
    scrollBar_->setValue(1);
    scrollBar_->installEventFilter(this);
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int n) {
        ShowCounter();
        emit Moved(n);
    });

    // Room for a time typed in full, and for the counter of the fullest store.
    goTo_->setMinimumWidth(goTo_->fontMetrics().horizontalAdvance("2026-12-12 08:14"));
    goTo_->setMaximumWidth(goTo_->minimumWidth() * 2);
    // The part of the counter's width not given to text, plus room for the widest counter text
    // expected.
    counter_->setMinimumWidth(counter_->width() - counter_->TextRoom()
                              + counter_->fontMetrics().horizontalAdvance("#50000 / 50000"));
    scrollBar_->setMinimumWidth(8 * scrollBar_->sizeHint().height());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(goTo_);
    row->addWidget(counter_);
    row->addWidget(scrollBar_, 1);
}

void RecordBrowser::FocusGoTo()
{
    goTo_->setFocus(Qt::ShortcutFocusReason);
    goTo_->selectAll();
}

void RecordBrowser::SetMaximum(int maximum)
{
    maximum_ = maximum;
    // Blocked so that changing the range emits no Moved on its own; a clamped value is announced
    // below instead. For example, at 80 of 100 with a new maximum of 50, the bar moves to 50 and
    // Moved(50) follows.
    const QSignalBlocker quiet(scrollBar_);
    const int before = scrollBar_->value();
    scrollBar_->setMaximum(std::max(1, maximum));
    // A page is a tenth of the records, at least 1: a maximum of 250 gives 25, and 5 gives 1.
    scrollBar_->setPageStep(std::max(1, maximum / 10));
    scrollBar_->setEnabled(maximum > 1);
    ShowCounter();
    if (scrollBar_->value() != before)
        emit Moved(scrollBar_->value());
}

void RecordBrowser::MoveTo(int n)
{
    const QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(n);
    ShowCounter();
}

bool RecordBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // The keys do what they say, whatever the style's idea of a scroll bar's
    // direction: Left is the record before.
    if (watched == scrollBar_ && event->type() == QEvent::KeyPress) {
        const int page = scrollBar_->pageStep();
        const int n = scrollBar_->value();
        std::optional<int> target;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left: target = n - 1; break;
        case Qt::Key_Right: target = n + 1; break;
        case Qt::Key_PageUp: target = n - page; break;
        case Qt::Key_PageDown: target = n + page; break;
        case Qt::Key_Home: target = scrollBar_->minimum(); break;
        case Qt::Key_End: target = scrollBar_->maximum(); break;
        default: break;
        }
        if (target) {
            // Set without blocking signals, so a key move emits Moved just like a drag. Returning
            // true keeps the scroll bar from handling the key itself.
            scrollBar_->setValue(std::clamp(*target, scrollBar_->minimum(), scrollBar_->maximum()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The scroll bar cannot go below 1: without records it stands there but shows nothing.
int RecordBrowser::position() const { return maximum_ > 0 ? scrollBar_->value() : 0; }

void RecordBrowser::ShowCounter() { counter_->setText(QString("#%1 / %2").arg(position()).arg(maximum_)); }

}  // namespace orva::ui
