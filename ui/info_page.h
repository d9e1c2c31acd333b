#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractItemModel;

namespace orva::ui {

class ElidingLabel;
class FrameLogModel;
class FrameLogView;
class LimitCounts;
class TelemetryModel;

// The "Info" tab: the frame log ("Text5"), beside it with limits how often
// each of the model's records was beyond them, and below how many records
// more than one station heard and where the files nobody named go. The counts follow a load or new limits at once, and
// live records within a second, so a frame costs no recount.
class InfoPage final : public QWidget {
    Q_OBJECT
public:
    InfoPage(const TelemetryModel& model, std::function<QString(int)> caption, QWidget* parent = nullptr);

    FrameLogModel& frameLog() const { return *frameLog_; }
    void ShowFolders(const QString& dayLogFolder, const QString& pictureFolder);

private:
    void CountBeyondLimits();
    void CountSharedBeacons();

    const TelemetryModel& model_;
    std::function<QString(int)> caption_;
    QTimer recount_;
    QTimer sharedRecount_;
    FrameLogModel* frameLog_;
    LimitCounts* limitCounts_;
    ElidingLabel* dayLogFolder_;
    ElidingLabel* pictureFolder_;
    ElidingLabel* sharedBeacons_;
};

// The "Messages" tab: every message the status line was given, with its
// time, newest at the bottom.
QWidget* BuildMessagesPage(QAbstractItemModel& messages);

}  // namespace orva::ui
