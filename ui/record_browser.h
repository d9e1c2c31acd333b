#pragma once

#include <QWidget>

class QLineEdit;
class QScrollBar;

namespace orva::ui {

class ElidingLineEdit;

// Steps through the records: a scroll bar ("HScroll1") that also takes the
// keyboard (arrows one record, Page Up/Down a tenth, Home/End the first and
// last), the "#n / m" counter ("Text2"), and a go-to box ("GoTo") that
// takes a record number or a UTC time.
class RecordBrowser final : public QWidget {
    Q_OBJECT
public:
    explicit RecordBrowser(QWidget* parent = nullptr);

    // The number of records to browse. With none the counter says "#0 / 0",
    // the position is 0 and the scroll bar is disabled.
    void SetMaximum(int maximum);
    // Moves to record n without announcing it: the caller shows it.
    void MoveTo(int n);

    // The record shown, 1 to the maximum; 0 without records.
    int position() const;
    int maximum() const { return maximum_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    // Puts the cursor in the go-to box with its text selected, ready to type over.
    void FocusGoTo();

signals:
    // The operator moved to record n.
    void Moved(int n);
    // The operator asked to go to a record or a time (the text as typed).
    void GoToRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowCounter();

    QLineEdit* goTo_;
    ElidingLineEdit* counter_;
    QScrollBar* scrollBar_;
    int maximum_ = 0;
};

}  // namespace orva::ui
