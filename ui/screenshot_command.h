#pragma once

#include <QImage>
#include <QObject>

#include <functional>

#include "timebase/clock.h"
#include "ui/save_name.h"
#include "ui/status_message.h"

class QWidget;

namespace orva::ui {

class WindowSettings;
struct InputFiles;

// The "S" button: a picture of the window in the screenshot folder, as a
// bitmap handed to nconvert for a 256-colour PNG, or, without nconvert, as
// a PNG written here. Every picture gets a name of its own. "Save as"
// writes the picture under a name the operator chooses instead.
class ScreenshotCommand final : public QObject {
    Q_OBJECT
public:
    // Takes the picture of the window.
    using Grab = std::function<QImage()>;
    // Starts an outside program without waiting; false when it cannot start.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    ScreenshotCommand(InputFiles& inputs, WindowSettings& settings, Grab grab, QWidget* dialogParent);

    void SetPictureFolder(const QString& folder) { pictureFolder_ = folder; }
    void SetClock(const Clock& clock) { clock_ = &clock; }
    void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    void SetSaveAsDialog(SaveAsDialog dialog) { saveAsDialog_ = std::move(dialog); }

    void Save();
    void SaveAs();

signals:
    void Message(const StatusMessage& message);

private:
    void NameAfterInput();
    // "<picture folder><input's name>_<UTC time>Z", with a counter when that is taken.
    QString FreeBaseName() const;
    void Report(bool error, const QString& text, const QString& path);

    InputFiles& inputs_;
    WindowSettings& settings_;
    Grab grab_;
    QWidget* dialogParent_;
    QString pictureFolder_;
    SystemClock systemClock_;
    const Clock* clock_ = &systemClock_;
    Launcher launcher_;
    SaveAsDialog saveAsDialog_;
};

}  // namespace orva::ui
