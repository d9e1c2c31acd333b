/*
 * Lays out three header labels on one grid row. When the width is less than their size hints plus
 * spacing, the time-span label moves to a second row of full width. A station list appears on a
 * third row only when there is one. Show sets the texts and then rearranges, since their widths
 * changed; resizeEvent rearranges for the new width.
 */
#include "ui/record_header.h"

#include <QGridLayout>
#include <QStringList>

#include "ui/eliding_label.h"
#include "ui/narrow_font.h"

namespace orva::ui {
namespace {

constexpr int kSpacing = 12;  // between the texts on a line

QString Latin1(const std::string& text)
{
    // Each byte becomes one character, so the text need not be valid UTF-8; the station names
    // below are read as UTF-8 instead.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

RecordHeader::RecordHeader(QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), linkHeader_(new ElidingLabel(this)),
      timeSpan_(new ElidingLabel(this, Qt::ElideMiddle)), rxTimestamp_(new ElidingLabel(this)),
      heardBy_(new ElidingLabel(this))
{
    QFont bold = font();
    bold.setBold(true);
    setObjectName("RecordHeader");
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
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kSpacing);
    grid_->setVerticalSpacing(0);
    // Column 1, the time span's column, takes all extra width.
    grid_->setColumnStretch(1, 1);
    grid_->addWidget(linkHeader_, 0, 0);
    grid_->addWidget(timeSpan_, 0, 1);
    grid_->addWidget(rxTimestamp_, 0, 2);
    heardBy_->setObjectName("HeardBy");
    heardBy_->setVisible(false);
    // Placed in row 2, spanning all three columns; row 1 is left for the time span when it wraps.
    grid_->addWidget(heardBy_, 2, 0, 1, 3);
}

void RecordHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void RecordHeader::Arrange()
{
    // Hints of 120, 200 and 150 need 494 pixels with the two gaps, so a header 480 wide goes to
    // two lines.
    const int needed = linkHeader_->sizeHint().width() + timeSpan_->sizeHint().width()
        + rxTimestamp_->sizeHint().width() + 2 * kSpacing;
    const bool oneLine = width() >= needed;
    // Nothing moves unless the choice changed. oneLine_ starts true, matching where the
    // constructor put the time span.
    if (oneLine == oneLine_)
        return;
    oneLine_ = oneLine;
    grid_->removeWidget(timeSpan_);
    if (oneLine)
        grid_->addWidget(timeSpan_, 0, 1);
    else
        grid_->addWidget(timeSpan_, 1, 0, 1, 3);
}

void RecordHeader::Show(const std::string& linkHeader, const std::string& timeSpan, const std::string& rxTimestamp,
                        const std::vector<std::string>& heardBy)
{
    linkHeader_->SetFullText(Latin1(linkHeader));
    if (!timeSpan.empty())
        timeSpan_->SetFullText(Latin1(timeSpan));
    rxTimestamp_->SetFullText("RX Timestamp: " + Latin1(rxTimestamp));
    QStringList stations;
    for (const std::string& station : heardBy)
        stations << QString::fromUtf8(station.data(), static_cast<qsizetype>(station.size()));
    // Two stations give "Heard by 2 stations: A, B", one station drops the plural s, and none
    // hides the line.
    heardBy_->SetFullText(stations.isEmpty() ? QString()
                                             : QString("Heard by %1 station%2: %3")
                                                   .arg(stations.size())
                                                   .arg(stations.size() == 1 ? "" : "s")
                                                   .arg(stations.join(", ")));
    heardBy_->setVisible(!stations.isEmpty());
    Arrange();
}

QString RecordHeader::timeSpan() const { return timeSpan_->text(); }

}  // namespace orva::ui
