#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orva::ui {

class WindowSettings;

// The "Save as…" dialog, opened at the proposed name; nothing = cancelled.
using SaveAsDialog = std::function<std::optional<QString>(const QString& proposed)>;

// Asks for the name to save under: `proposed`'s file name in the folder the
// operator last saved in for `dialog` ("exports", "screenshots"), or
// `proposed` itself the first time. The chosen folder is remembered.
// `seam` stands in for the file dialog in tests.
std::optional<QString> AskSaveName(const SaveAsDialog& seam, QWidget* parent, WindowSettings& settings,
                                   const QString& dialog, const QString& proposed);

}  // namespace orva::ui
