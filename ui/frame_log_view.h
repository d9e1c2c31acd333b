#pragma once

#include <QListView>

namespace orva::ui {

// Shows the frame log in a fixed-pitch font; the operator selects lines
// and copies them with Ctrl+C or the context menu.
class FrameLogView final : public QListView {
    Q_OBJECT
public:
    explicit FrameLogView(QWidget* parent = nullptr);

    // The selected lines, one per line, in log order.
    QString SelectedText() const;
    void CopySelection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orva::ui
