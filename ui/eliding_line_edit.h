#pragma once

#include <QLineEdit>

#include <optional>

namespace orva::ui {

// A text box that never hides the start of its text. A text wider than the
// box switches to the narrow face (when allowed); when even that does not
// fit, the box shows it elided with "…" and the whole text is its tooltip.
// text() is always the whole text: exports and tests read that.
// A text may name a part of itself (a path) that alone is shortened in the
// middle, so that the words around it keep their meaning.
class ElidingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ElidingLineEdit(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    // The face for texts that do not fit the box's own; none by default.
    void SetNarrowFont(const QFont& font);
    // `text` whole where it fits; else with only `part`, a piece of it,
    // shortened in the middle; else with its end cut off.
    void SetTextShorteningPart(const QString& text, const QString& part);
    // What the box shows while it is not being edited.
    const QString& shownText() const { return shown_; }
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
    QString part_;
    QString shown_;
    bool elided_ = false;
    bool fitting_ = false;  // Fit() changes the font, which comes back as a change event
};

// `text` as it fits into `room` pixels: whole; else with `part` (when it
// is in the text and keeps a few characters at each end) elided in the
// middle; else elided by `mode`, or at its end when it names a part.
QString FitText(const QString& text, const QString& part, const QFontMetrics& metrics, int room,
                Qt::TextElideMode mode);

}  // namespace orva::ui
