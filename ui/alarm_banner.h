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
    explicit AlarmBanner(QWidget* parent = nullptr);

    // A yellow or red alarm; returns to normal do not come here.
    void Raise(const AlarmEvent& event);
    // The alarm shown, and only that one; the next waiting one takes its place.
    void Acknowledge();
    // Every waiting alarm: the banner hides until the next one.
    void AcknowledgeAll();
    int unacknowledged() const { return pending_.size(); }
    QString text() const;

private:
    void ShowMostPressing();

    PendingAlarms pending_;
    QLabel* line_ = nullptr;
    QPushButton* acknowledge_ = nullptr;
    QPushButton* acknowledgeAll_ = nullptr;
};

}  // namespace orva::ui
