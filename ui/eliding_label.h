#pragma once

#include <QLabel>

namespace orva::ui {

// A one-line label that shows a text too long for it elided with "…" and
// has the whole text as its tooltip. text() stays the whole text.
class ElidingLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    void SetFullText(const QString& text);
    bool elided() const;
    // Any width down to a few characters: the text elides rather than push its neighbours.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();

    Qt::TextElideMode mode_;
};

}  // namespace orva::ui
