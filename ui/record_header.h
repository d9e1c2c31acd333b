#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QGridLayout;

namespace orva::ui {

class ElidingLabel;

// The lines above the chart: the frame's link header ("Label7"), the time
// span of the records ("Label3") and the receive time of the record shown
// ("Label4"), on one line where they fit whole, else with the time span on
// a line of its own below. Below them, when the source says, the stations
// that heard the beacon ("HeardBy"). Only where even that is too narrow is
// a text elided; its tooltip has it whole.
class RecordHeader final : public QWidget {
    Q_OBJECT
public:
    explicit RecordHeader(QWidget* parent = nullptr);

    // An empty time span leaves the one shown before.
    void Show(const std::string& linkHeader, const std::string& timeSpan, const std::string& rxTimestamp,
              const std::vector<std::string>& heardBy = {});
    QString timeSpan() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One line or two, for the width there is and the texts shown.
    void Arrange();

    bool oneLine_ = true;
    QGridLayout* grid_;
    ElidingLabel* linkHeader_;
    ElidingLabel* timeSpan_;
    ElidingLabel* rxTimestamp_;
    ElidingLabel* heardBy_;
};

}  // namespace orva::ui
