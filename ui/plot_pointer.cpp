/*
 * Filters the plot's mouse and tooltip events and passes all but tooltips on to the plot. A left
 * click that moves under 4 pixels and lands on a record starts a single-shot timer for the
 * double-click interval, and its timeout emits RecordClicked. A double click stops that timer,
 * fits the chart and sets inDoubleClick_, so its closing release is not taken as a click.
 */
#include "ui/plot_pointer.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

namespace orva::ui {

PlotPointer::PlotPointer(QWidget* plot, Chart chart) : QObject(plot), plot_(plot), chart_(std::move(chart))
{
    pendingClick_.setSingleShot(true);
    connect(&pendingClick_, &QTimer::timeout, this, [this] { emit RecordClicked(clickedRecord_); });
    plot_->installEventFilter(this);
}

bool PlotPointer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != plot_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressedAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        inDoubleClick_ = false;
        break;
    case QEvent::MouseButtonRelease: OnRelease(*static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseButtonDblClick:
        pendingClick_.stop();
        inDoubleClick_ = true;
        chart_.fitAll();
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString readout = chart_.readoutAt(help->pos());
        if (readout.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), readout, plot_);
        // The tooltip event is consumed, so the plot shows no tooltip of its own.
        return true;
    }
    default: break;
    }
    return false;  // the plot zooms and drags as ever
}

void PlotPointer::OnRelease(const QMouseEvent& event)
{
    const QPoint at = event.position().toPoint();
    // A press at (10,10) and release at (12,11) is 3 apart and counts as a click; a distance of 4
    // or more is a drag.
    const bool click = (at - pressedAt_).manhattanLength() < 4 && !inDoubleClick_;
    if (click && event.button() == Qt::LeftButton)
        if (const int record = chart_.recordAt(at)) {
            clickedRecord_ = record;
            pendingClick_.start(QApplication::doubleClickInterval());
        }
}

}  // namespace orva::ui
