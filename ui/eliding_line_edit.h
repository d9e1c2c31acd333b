#pragma once

#include <QLineEdit>

#include <optional>

namespace orva::ui {

// A text box that never hides the start of its text. A text wider than the
// box switches to the narrow face (when allowed); when even that does not
// fit, the box shows it elided with "…" and the whole text is its tooltip.
// text() is always the whole text: exports and tests read that.
class ElidingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidingLineEdit(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    // The face for texts that do not fit the box's own; none by default.
    void SetNarrowFont(const QFont& font);
    bool elided() const { return elided_; }
    // The width the text may take inside the frame and margins.
    int TextRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Fit();

    Qt::TextElideMode mode_;
    QFont regular_;
    std::optional<QFont> narrow_;
    bool elided_ = false;
    bool fitting_ = false;  // Fit() changes the font, which comes back as a change event
};

}  // namespace orva::ui
