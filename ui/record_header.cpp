#include "ui/record_header.h"

#include "ui/eliding_label.h"
#include "ui/twips.h"

namespace orva::ui {
namespace {

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The three places as drawn up, from the header's left edge.
constexpr int kDrawnWidth = Px(10815);
constexpr QRect kLinkHeader = TwipRect(0, 0, 1815, 255);
constexpr QRect kTimeSpan = TwipRect(2040, 0, 4815, 255);
constexpr QRect kRxTimestamp = TwipRect(6960, 0, 3735, 255);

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
    resize(kDrawnWidth, kRxTimestamp.height());
}

void RecordHeader::Show(const std::string& linkHeader, const std::string& timeSpan, const std::string& rxTimestamp)
{
    linkHeader_->SetFullText(Latin1(linkHeader));
    if (!timeSpan.empty())
        timeSpan_->SetFullText(Latin1(timeSpan));
    rxTimestamp_->SetFullText("RX Timestamp: " + Latin1(rxTimestamp));
}

QString RecordHeader::timeSpan() const { return timeSpan_->text(); }

void RecordHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Extra width goes to the time span; the receive time stays at the right edge.
    const int extra = width() - kDrawnWidth;
    linkHeader_->setGeometry(kLinkHeader);
    timeSpan_->setGeometry(kTimeSpan.adjusted(0, 0, extra, 0));
    rxTimestamp_->setGeometry(kRxTimestamp.translated(extra, 0));
}

}  // namespace orva::ui
