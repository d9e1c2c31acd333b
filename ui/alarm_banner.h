#pragma once

#include <QFrame>

#include "decoder/alarm_watch.h"
#include "ui/pending_alarms.h"

class QLabel;
class QPushButton;

namespace orva::ui {

// The strip above the tabs that tells the operator a live value crossed a
// limit: the most pressing alarm's line and how many more wait by severity,
// in red or amber. Each alarm stays until acknowledged, so an alarm at
// night is still there in the morning even when the value came back long
// ago; Acknowledge takes only the alarm the operator is reading.
class AlarmBanner final : public QFrame {
    Q_OBJECT
public:
    // Shows what `pending` holds whenever told to Update; the buttons ask
    // whoever owns the alarms to acknowledge them.
    explicit AlarmBanner(const PendingAlarms& pending, QWidget* parent = nullptr);

    // The most pressing alarm again, or nothing.
    void Update();
    int unacknowledged() const { return pending_.size(); }
    QString text() const;

signals:
    // The alarm shown, and only that one; the next waiting one takes its place.
    void AcknowledgeClicked();
    // Every waiting alarm: the banner hides until the next one.
    void AcknowledgeAllClicked();

private:
    const PendingAlarms& pending_;
    QLabel* line_ = nullptr;
    QPushButton* acknowledge_ = nullptr;
    QPushButton* acknowledgeAll_ = nullptr;
};

}  // namespace orva::ui
