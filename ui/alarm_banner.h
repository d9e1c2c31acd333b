#pragma once

#include <QFrame>

#include <vector>

#include "decoder/alarm_watch.h"

class QLabel;
class QPushButton;

namespace orva::ui {

// The strip above the tabs that tells the operator a live value crossed a
// limit: the newest alarm's line and how many more wait, in red or amber.
// It stays until acknowledged, so an alarm at night is still there in the
// morning even when the value came back long ago.
class AlarmBanner final : public QFrame {
    Q_OBJECT
public:
    explicit AlarmBanner(QWidget* parent = nullptr);

    // A yellow or red alarm; returns to normal do not come here.
    void Raise(const AlarmEvent& event);
    // Hides the banner until the next alarm.
    void Acknowledge();
    int unacknowledged() const { return static_cast<int>(pending_.size()); }
    QString text() const;

private:
    void ShowNewest();

    std::vector<AlarmEvent> pending_;
    QLabel* line_ = nullptr;
    QPushButton* acknowledge_ = nullptr;
};

}  // namespace orva::ui
