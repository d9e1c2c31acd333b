#include "ui/field_grid.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

#include "decoder/field_catalogue.h"
#include "decoder/render_field_value.h"
#include "ui/eliding_line_edit.h"
#include "ui/twips.h"

namespace orva::ui {
namespace {

// The grid was drawn up on a form whose tab bar took 360 twips.
constexpr int kTabBarTwips = 360;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void SetBase(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    if (palette.color(QPalette::Base) == colour)
        return;
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

}  // namespace

FieldGrid::FieldGrid(QWidget* parent) : QWidget(parent), buttons_(new QButtonGroup(this))
{
    buttons_->setExclusive(true);
    QFont narrow = NarrowFont(font());
    constexpr int kCaptionLeft[3] = {120, 3600, 7080};
    constexpr int kValueLeft[3] = {2040, 5520, 9000};
    constexpr int kUnitLeft[3] = {2880, 6360, 9840};
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const int row = i / 3;
        const int column = i % 3;
        const int top = 480 + 240 * row - kTabBarTwips;
        const QString index = QString::number(i);

        auto* caption = new QRadioButton(this);
        caption->setObjectName("Option1_" + index);
        caption->setGeometry(TwipRect(kCaptionLeft[column], top, 1815, 255));
        caption->installEventFilter(this);
        buttons_->addButton(caption, i);
        captions_[at] = caption;

        auto* value = new ElidingLineEdit(this);
        value->setObjectName("Text1_" + index);
        value->setGeometry(TwipRect(kValueLeft[column], top, 735, 285));
        value->setTextMargins(0, 0, 0, 0);
        value->SetNarrowFont(narrow);
        values_[at] = value;

        auto* unit = new QLabel(this);
        unit->setObjectName("Label1_" + index);
        unit->setGeometry(TwipRect(kUnitLeft[column], top, 495, 255));
        units_[at] = unit;
    }
    captions_[0]->setChecked(true);
    connect(buttons_, &QButtonGroup::idClicked, this, [this](int k) { emit FieldClicked(k, false); });
}

void FieldGrid::ShowCaptions()
{
    const auto& catalogue = FieldCatalogue();
    // Every caption must fit in bold too: that is how the charted one shows.
    QFont bold = font();
    bold.setBold(true);
    bool allFit = true;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        captions_[i]->setFont(bold);
        captions_[i]->setText(Utf8(catalogue[i].caption));
        if (!catalogue[i].unit.empty())
            units_[i]->setText(Utf8(catalogue[i].unit));
        allFit = allFit && captions_[i]->sizeHint().width() <= captions_[i]->width();
    }
    const QFont face = allFit ? font() : NarrowFont(font());
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        QFont caption = face;
        caption.setBold(static_cast<int>(i) == selected_);
        captions_[i]->setFont(caption);
    }
}

void FieldGrid::ClearValues()
{
    for (ElidingLineEdit* value : values_)
        value->clear();
    levels_.fill(LimitLevel::Within);
    Paint();
}

void FieldGrid::SetLimits(const Limits* limits)
{
    limits_ = limits;
}

void FieldGrid::Paint()
{
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const LimitLevel level = levels_[at];
        const QColor colour = level == LimitLevel::Red      ? kRedLimit
            : level == LimitLevel::Yellow                  ? kYellowLimit
            : i == selected_                               ? kSelected
                                                           : QColor(Qt::white);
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
    // Only the selected field is marked, and only its caption button may
    // stay checked (a load selects field 1 without its button).
    selected_ = k;
    buttons_->setExclusive(false);
    for (int i = 0; i < kFieldCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        QFont caption = captions_[at]->font();
        caption.setBold(i == k);
        captions_[at]->setFont(caption);
        if (i != k)
            captions_[at]->setChecked(false);
    }
    buttons_->setExclusive(true);
    Paint();
}

void FieldGrid::CheckButton(int k)
{
    captions_[static_cast<std::size_t>(k)]->setChecked(true);
}

QString FieldGrid::Caption(int k) const { return captions_[static_cast<std::size_t>(k)]->text(); }

QString FieldGrid::Unit(int k) const { return units_[static_cast<std::size_t>(k)]->text(); }

std::array<std::string, kFieldCount> FieldGrid::ValueTexts() const
{
    std::array<std::string, kFieldCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = values_[i]->text().toLatin1().toStdString();
    return texts;
}

bool FieldGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A right click selects a caption as a left click would, and asks for
    // the field's group chart.
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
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
