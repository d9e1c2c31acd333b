#pragma once

#include <QDialog>

namespace orva::ui {

// The about window: title, version, a picture of the spacecraft and the
// warranty disclaimer. Closing it discards it.
class InfoWindow final : public QDialog {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* parent = nullptr);

    static QString VersionText();
};

}  // namespace orva::ui
