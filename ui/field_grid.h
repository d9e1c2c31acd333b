#pragma once

#include <QWidget>

#include <array>
#include <string>

#include "decoder/telemetry_record.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

namespace orva::ui {

class ElidingLineEdit;

// The 64 fields of one record in three columns: a caption button to chart
// the field, the value, and its unit. Object names are "Option1_<i>",
// "Text1_<i>" and "Label1_<i>".
class FieldGrid final : public QWidget {
    Q_OBJECT
public:
    explicit FieldGrid(QWidget* parent = nullptr);

    // Captions and units from the field catalogue, all in one face: the
    // narrow one when any caption would not fit otherwise.
    void ShowCaptions();
    void ClearValues();
    // The record's values as text; a state the catalogue does not name
    // leaves its box as it was.
    void ShowValues(const TelemetryRecord& record, char decimalSeparator);
    // Highlights field k's box; no other caption button stays checked.
    void Select(int k);
    // Checks the caption button of field k as a click would, without the click.
    void CheckButton(int k);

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

private:
    QButtonGroup* buttons_;
    std::array<QRadioButton*, kFieldCount> captions_{};
    std::array<ElidingLineEdit*, kFieldCount> values_{};
    std::array<QLabel*, kFieldCount> units_{};
};

}  // namespace orva::ui
