#include "ui/status_line.h"

#include <QColor>

#include "ui/eliding_line_edit.h"
#include "ui/message_log.h"

namespace orva::ui {
namespace {

// A read-only, borderless text box on the window's colour: a status line.
void MakeStatusBox(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFrame(false);
    // Only a click gives it the focus, never a hidden control (the "S"
    // button during its picture) passing it on: a box with the focus shows
    // its text as an editor does, scrolled to the end.
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    palette.setColor(QPalette::Text, palette.color(QPalette::PlaceholderText));
    box->setPalette(palette);
}

}  // namespace

StatusLine::StatusLine()
    : line_(new ElidingLineEdit(nullptr, Qt::ElideMiddle)),
      standingError_(new ElidingLineEdit(nullptr, Qt::ElideMiddle))
{
    line_->setObjectName("Text4");
    MakeStatusBox(line_);
    standingError_->setObjectName("StatusError");
    MakeStatusBox(standingError_);
    standingError_->hide();
}

void StatusLine::Show(const MessageLog& messages, const QColor& windowText)
{
    const StatusMessage* shown = messages.statusLineMessage();
    if (!shown)
        return;
    QPalette palette = line_->palette();
    const QColor colour = shown->error ? ErrorColour(palette.color(QPalette::Base)) : windowText;
    if (palette.color(QPalette::Text) != colour) {  // not once per live frame
        palette.setColor(QPalette::Text, colour);
        line_->setPalette(palette);
    }
    line_->SetTextShorteningPart(shown->text, shown->path);
    const StatusMessage* standing = messages.standingError();
    if (standing) {
        QPalette red = standingError_->palette();
        red.setColor(QPalette::Text, ErrorColour(red.color(QPalette::Base)));
        standingError_->setPalette(red);
        standingError_->SetTextShorteningPart(standing->text, standing->path);
    }
    standingError_->setVisible(standing != nullptr);
}

}  // namespace orva::ui
