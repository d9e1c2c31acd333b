#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <array>
#include <string>

#include "decoder/limits.h"
#include "decoder/telemetry_record.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QRadioButton;

namespace orva::ui {

class ElidingLineEdit;

// The 64 fields of one record, row by row in a number of columns: a caption
// button to chart the field, the value, and its unit. Object names are
// "Option1_<i>", "Text1_<i>" and "Label1_<i>". Every value box is wide
// enough for the widest text its field can show. On a small screen the
// last fields may go on a second part, overflow(), that the window places
// beside the grid, above the chart.
class FieldGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr QColor kSelected{255, 255, 192};
    static constexpr QColor kYellowLimit{255, 210, 0};
    static constexpr QColor kRedLimit{255, 110, 90};

    explicit FieldGrid(QWidget* parent = nullptr);
    ~FieldGrid() override;

    // Captions and units from the field catalogue, all in one face: the
    // narrow one when any caption would not fit otherwise.
    void ShowCaptions();
    void ClearValues();
    // The record's values as text; a state the catalogue does not name
    // leaves its box as it was.
    void ShowValues(const TelemetryRecord& record, char decimalSeparator);
    // Marks field k as the one charted: its caption in bold, its box
    // highlighted unless a limit colours it; its caption button is the one checked.
    void Select(int k);
    // Values beyond a limit show on a yellow or red box from now on.
    void SetLimits(const Limits* limits);
    // Checks the caption button of field k as a click would, without the click.
    void CheckButton(int k);

    // The first `count` fields on the grid in `columns` columns, the rest
    // on the overflow part in `overflowColumns` columns.
    struct Arrangement {
        int columns = 3;
        int count = kFieldCount;
        int overflowColumns = 1;
        bool operator==(const Arrangement&) const = default;
    };
    void Arrange(const Arrangement& arrangement);
    const Arrangement& arrangement() const { return arrangement_; }
    // The room `count` fields from field `first` take in `columns` columns.
    QSize SizeOf(int first, int count, int columns) const;
    // The part that holds the fields beyond the grid's count; hidden when there are none.
    QWidget* overflow() const { return overflow_; }

    QString Caption(int k) const;
    QString Unit(int k) const;
    // What the boxes show, whole, as Latin-1 bytes (the report's texts).
    std::array<std::string, kFieldCount> ValueTexts() const;
    ElidingLineEdit* valueBox(int k) const { return values_[static_cast<std::size_t>(k)]; }

signals:
    // A caption button was clicked; with the right button, `rightButton`.
    void FieldClicked(int k, bool rightButton);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QButtonGroup* buttons_;
    std::array<QRadioButton*, kFieldCount> captions_{};
    std::array<ElidingLineEdit*, kFieldCount> values_{};
    std::array<QLabel*, kFieldCount> units_{};
    QPointer<QWidget> overflow_;  // the window's once placed: it may go first
    Arrangement arrangement_;
    const Limits* limits_ = nullptr;
    std::array<LimitLevel, kFieldCount> levels_{};  // of the record shown
    int selected_ = -1;

    void Paint();
    // Sizes the parts for the current font: compact rows, boxes for the widest texts.
    void FitToFont();
    // Lays out fields [first, first + count) on `part` in `columns` columns.
    void LayOut(QWidget* part, int first, int count, int columns);
};

}  // namespace orva::ui
