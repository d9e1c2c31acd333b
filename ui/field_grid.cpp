#include "ui/field_grid.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>
#include <optional>

#include "decoder/field_catalogue.h"
#include "decoder/number_text.h"
#include "decoder/render_field_value.h"
#include "ui/eliding_line_edit.h"
#include "ui/narrow_font.h"
#include "ui/widest_values.h"

namespace orva::ui {
namespace {

constexpr int kSpacing = 4;  // between a caption, its value and its unit
constexpr int kColumnGap = 12;  // between one column of fields and the next
constexpr int kMargin = 4;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A box coloured for a limit or the selection gets dark text whatever the
// desktop's palette: light text on yellow is unreadable. Uncoloured, it
// takes the palette's own base and text.
void SetBase(QLineEdit* box, const std::optional<QColor>& colour)
{
    const QPalette inherited = box->parentWidget()->palette();
    const QColor base = colour.value_or(inherited.color(QPalette::Base));
    if (box->palette().color(QPalette::Base) == base)
        return;
    QPalette palette = inherited;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, colour ? QColor(Qt::black) : inherited.color(QPalette::Text));
    box->setPalette(palette);
}

}  // namespace

FieldGrid::FieldGrid(QWidget* parent) : QWidget(parent), buttons_(new QButtonGroup(this)), overflow_(new QWidget)
{
    overflow_->setObjectName("TelemetryOverflow");
    buttons_->setExclusive(true);
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const QString index = QString::number(i);

        auto* caption = new QRadioButton(this);
        caption->setObjectName("Option1_" + index);
        caption->installEventFilter(this);
        buttons_->addButton(caption, i);
        captions_[at] = caption;

        auto* value = new ElidingLineEdit(this);
        value->setObjectName("Text1_" + index);
        value->setTextMargins(0, 0, 0, 0);
        value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        values_[at] = value;

        auto* unit = new QLabel(this);
        unit->setObjectName("Label1_" + index);
        units_[at] = unit;
    }
    captions_[0]->setChecked(true);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int k) { emit FieldClicked(k, false); });
    FitToFont();
    Arrange(Arrangement{});
}

FieldGrid::~FieldGrid()
{
    // The overflow part belongs to wherever the window put it; unplaced, to the grid.
    if (overflow_ && !overflow_->parent())
        delete overflow_;
}

void FieldGrid::ShowCaptions()
{
    const auto& catalogue = FieldCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        captions_[i]->setText(Utf8(catalogue[i].caption));
        if (!catalogue[i].unit.empty())
            units_[i]->setText(Utf8(catalogue[i].unit));
    }
    FitToFont();
}

void FieldGrid::FitToFont()
{
    // The captions in the narrow face keep the grid compact enough for a
    // chart beside or below it on a small screen; each has room for its
    // bold form, which is how the charted one shows.
    const QFont narrow = NarrowFont(font());
    QFont bold = narrow;
    bold.setBold(true);
    const int rowHeight = QFontMetrics(font()).height() + 4;
    const char separator = LocaleDecimalSeparator();
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        QRadioButton* caption = captions_[at];
        QFont face = i == selected_ ? bold : narrow;
        caption->setFont(face);
        const int indicator = caption->sizeHint().width() - caption->fontMetrics().horizontalAdvance(caption->text());
        caption->setMinimumWidth(indicator + QFontMetrics(bold).horizontalAdvance(caption->text()));
        caption->setFixedHeight(rowHeight);

        ElidingLineEdit* value = values_[at];
        value->setFont(font());
        value->SetNarrowFont(narrow);
        value->setFixedHeight(rowHeight);
        const int frame = value->width() - value->TextRoom();  // the frame and margins, whatever the width
        int widest = 0;
        for (const QString& text : WidestValueTexts(i, separator))
            widest = std::max(widest, QFontMetrics(narrow).horizontalAdvance(text));
        value->setMinimumWidth(widest + frame);

        units_[at]->setFixedHeight(rowHeight);
    }
}

QSize FieldGrid::SizeOf(int first, int count, int columns) const
{
    columns = std::clamp(columns, 1, std::max(1, count));
    const int rows = (count + columns - 1) / columns;
    int width = 2 * kMargin + (columns - 1) * kColumnGap;
    for (int column = 0; column < columns; ++column) {
        int caption = 0;
        int value = 0;
        int unit = 0;
        for (int i = first + column; i < first + count; i += columns) {
            const auto at = static_cast<std::size_t>(i);
            caption = std::max(caption, captions_[at]->minimumWidth());
            value = std::max(value, values_[at]->minimumWidth());
            unit = std::max(unit, units_[at]->sizeHint().width());
        }
        width += caption + value + unit + 2 * kSpacing;
    }
    return {width, 2 * kMargin + rows * values_[0]->height()};
}

void FieldGrid::Arrange(const Arrangement& arrangement)
{
    if (arrangement == arrangement_ && layout())
        return;
    arrangement_ = arrangement;
    arrangement_.count = std::clamp(arrangement.count, 1, kFieldCount);
    LayOut(this, 0, arrangement_.count, arrangement_.columns);
    LayOut(overflow_, arrangement_.count, kFieldCount - arrangement_.count, arrangement_.overflowColumns);
    overflow_->setVisible(arrangement_.count < kFieldCount);
}

void FieldGrid::LayOut(QWidget* part, int first, int count, int columns)
{
    columns = std::clamp(columns, 1, std::max(1, count));
    // A new layout rather than moving items about in the old one: a grid
    // layout keeps the stretch of columns it no longer uses.
    delete part->layout();
    auto* grid = new QGridLayout(part);
    grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    grid->setHorizontalSpacing(kSpacing);
    grid->setVerticalSpacing(0);
    for (int n = 0; n < count; ++n) {
        const auto at = static_cast<std::size_t>(first + n);
        const int row = n / columns;
        const int left = (n % columns) * 4;
        grid->addWidget(captions_[at], row, left);
        grid->addWidget(values_[at], row, left + 1);
        grid->addWidget(units_[at], row, left + 2);
    }
    for (int column = 0; column < columns; ++column) {
        grid->setColumnStretch(column * 4 + 1, 1);  // extra width widens the values
        if (column + 1 < columns)
            grid->setColumnMinimumWidth(column * 4 + 3, kColumnGap - 2 * kSpacing);
    }
    grid->setRowStretch((count + columns - 1) / columns, 1);  // the rows stay together at the top
}

void FieldGrid::ClearValues()
{
    for (ElidingLineEdit* value : values_)
        value->clear();
    levels_.fill(LimitLevel::Within);
    Paint();
}

void FieldGrid::SetLimits(const Limits* limits) { limits_ = limits; }

void FieldGrid::Paint()
{
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const LimitLevel level = levels_[at];
        const std::optional<QColor> colour = level == LimitLevel::Red ? kRedLimit
            : level == LimitLevel::Yellow                             ? kYellowLimit
            : i == selected_                                          ? std::optional<QColor>(kSelected)
                                                                      : std::nullopt;
        SetBase(values_[at], colour);
    }
}

void FieldGrid::ShowValues(const TelemetryRecord& record, char decimalSeparator)
{
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (auto text = RenderFieldValue(i, record.values[at], decimalSeparator))
            values_[at]->setText(QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size())));
        levels_[at] = limits_ ? limits_->Check(i, record.values[at]) : LimitLevel::Within;
    }
    Paint();
}

void FieldGrid::Select(int k)
{
    // Only the selected field is marked, and its caption button is the one
    // checked, however it came to be selected (a click, a load, a restart).
    selected_ = k;
    buttons_->setExclusive(false);
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        QFont caption = captions_[at]->font();
        caption.setBold(i == k);
        captions_[at]->setFont(caption);
        captions_[at]->setChecked(i == k);
    }
    buttons_->setExclusive(true);
    Paint();
}

void FieldGrid::CheckButton(int k) { captions_[static_cast<std::size_t>(k)]->setChecked(true); }

QString FieldGrid::Caption(int k) const { return captions_[static_cast<std::size_t>(k)]->text(); }

QString FieldGrid::Unit(int k) const { return units_[static_cast<std::size_t>(k)]->text(); }

std::array<std::string, kFieldCount> FieldGrid::ValueTexts() const
{
    std::array<std::string, kFieldCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = values_[i]->text().toLatin1().toStdString();
    return texts;
}

void FieldGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitToFont();
    else if (event->type() == QEvent::PaletteChange)
        Paint();
}

bool FieldGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A right click selects a caption as a left click would, and asks for
    // the field's group chart.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        const int k = buttons_->id(qobject_cast<QAbstractButton*>(watched));
        if (k >= 0) {
            CheckButton(k);
            emit FieldClicked(k, true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orva::ui
