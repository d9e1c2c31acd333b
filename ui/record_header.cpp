#include "ui/record_header.h"

#include <QHBoxLayout>

#include "ui/eliding_label.h"
#include "ui/narrow_font.h"

namespace orva::ui {
namespace {

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

RecordHeader::RecordHeader(QWidget* parent)
    : QWidget(parent), linkHeader_(new ElidingLabel(this)), timeSpan_(new ElidingLabel(this, Qt::ElideMiddle)),
      rxTimestamp_(new ElidingLabel(this))
{
    QFont bold = font();
    bold.setBold(true);
    linkHeader_->setObjectName("Label7");
    linkHeader_->setFont(bold);
    SetTextColour(linkHeader_, QColor(192, 0, 192));
    timeSpan_->setObjectName("Label3");
    timeSpan_->setAlignment(Qt::AlignCenter);
    timeSpan_->setFont(NarrowFont(font()));  // two full receive times must fit
    rxTimestamp_->setObjectName("Label4");
    rxTimestamp_->setFont(bold);
    rxTimestamp_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Extra width goes to the time span; the receive time keeps the right edge.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(linkHeader_);
    row->addWidget(timeSpan_, 1);
    row->addWidget(rxTimestamp_);
}

void RecordHeader::Show(const std::string& linkHeader, const std::string& timeSpan, const std::string& rxTimestamp)
{
    linkHeader_->SetFullText(Latin1(linkHeader));
    if (!timeSpan.empty())
        timeSpan_->SetFullText(Latin1(timeSpan));
    rxTimestamp_->SetFullText("RX Timestamp: " + Latin1(rxTimestamp));
}

QString RecordHeader::timeSpan() const { return timeSpan_->text(); }

}  // namespace orva::ui
