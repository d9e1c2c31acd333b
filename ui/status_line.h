#pragma once

class QColor;

namespace orva::ui {

class ElidingLineEdit;
class MessageLog;

// The status line ("Text4"), in the red of errors or the window's text
// colour, and beside it an error that stands beside newer messages until
// the next of its kind ("StatusError"). The window lays both out.
class StatusLine {
public:
    StatusLine();

    ElidingLineEdit* line() const { return line_; }
    ElidingLineEdit* standingError() const { return standingError_; }
    // What the message log says the status line shows now.
    void Show(const MessageLog& messages, const QColor& windowText);

private:
    ElidingLineEdit* line_;
    ElidingLineEdit* standingError_;
};

}  // namespace orva::ui
