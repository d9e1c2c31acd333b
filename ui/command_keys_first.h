#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace orva::ui {

// Gives the window's commands their keys whatever has the focus. A line
// edit claims some keys for itself before the shortcuts see them (Ctrl+E
// is "end of line" under X11), so with the go-to box or a value box in
// focus a menu key would do nothing at all.
class CommandKeysFirst final : public QObject {
    Q_OBJECT
public:
    // Watches the keys pressed in `window` and its widgets; owned by it.
    explicit CommandKeysFirst(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsCommandKey(const QKeyEvent& key) const;

    QWidget* window_;
};

}  // namespace orva::ui
