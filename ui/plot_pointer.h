#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>

class QMouseEvent;
class QWidget;

namespace orva::ui {

// The mouse on a chart's plot, the same for every chart: a click (not the
// end of a drag, nor half of a double click) picks the record under the
// pointer once the double-click interval has passed, so that a double
// click, which resets the zoom, does not move the record browser as well;
// the tooltip reads out the values under the pointer. Zooming and dragging
// stay the plot's own.
class PlotPointer final : public QObject {
    Q_OBJECT
public:
    struct Chart {
        // Positions in the plot's own coordinates.
        std::function<int(const QPoint&)> recordAt;  // 0: none near
        std::function<QString(const QPoint&)> readoutAt;  // empty: no tooltip
        std::function<void()> fitAll;
    };
    PlotPointer(QWidget* plot, Chart chart);

signals:
    void RecordClicked(int record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnRelease(const QMouseEvent& event);

    QWidget* plot_;
    Chart chart_;
    QPoint pressedAt_;
    QTimer pendingClick_;
    int clickedRecord_ = 0;
    bool inDoubleClick_ = false;  // from the double click to the next press
};

}  // namespace orva::ui
