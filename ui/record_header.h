#pragma once

#include <QWidget>

#include <string>

namespace orva::ui {

class ElidingLabel;

// The line above the chart: the frame's link header ("Label7"), the time
// span of the records ("Label3") and the receive time of the record shown
// ("Label4"). A text too long for its place is elided; its tooltip has it whole.
class RecordHeader final : public QWidget {
    Q_OBJECT
public:
    explicit RecordHeader(QWidget* parent = nullptr);

    // An empty time span leaves the one shown before.
    void Show(const std::string& linkHeader, const std::string& timeSpan, const std::string& rxTimestamp);
    QString timeSpan() const;

private:
    ElidingLabel* linkHeader_;
    ElidingLabel* timeSpan_;
    ElidingLabel* rxTimestamp_;
};

}  // namespace orva::ui
