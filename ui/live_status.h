#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QTimer;

namespace orva::ui {

// A line for the menu bar's corner: the "TCP client" box ("Check5"), the state
// lamp ("Shape10") and the state text ("Label2"), refreshed every second
// while the box is ticked.
class LiveStatus final : public QWidget {
    Q_OBJECT
public:
    explicit LiveStatus(QWidget* parent = nullptr);

    // The state's text and lamp colour; the state numbers are the client's.
    void ShowState(int state);
    void ShowText(const QString& text);
    // What the operator wants to know besides the state: frames and the
    // time since the last one, or when the next attempt to connect is.
    void ShowDetail(const QString& text);
    QCheckBox* toggle() const { return toggle_; }
    QTimer* refresh() const { return refresh_; }

signals:
    void Toggled(bool ticked);

private:
    void SetLamp(const QColor& colour);
    // Asks the menu bar, whose corner this is, for the width the texts need.
    void TakeRoomForTexts();

    QCheckBox* toggle_;
    QWidget* lamp_;
    QLabel* text_;
    QLabel* detail_;
    QTimer* refresh_;
};

}  // namespace orva::ui
