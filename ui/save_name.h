#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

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

// Which records an export of records holds.
enum class RecordScope { All, InView, Pass };
// The choices as the dialog shows them, in the order of RecordScope.
inline constexpr const char* kRecordScopeTexts[] = {"All records", "Records in view", "This pass"};

// The "Save as…" dialog of an export of records, with the choice of which
// records; `passSelected` is false when "This pass" cannot be chosen.
using ScopedSaveAsDialog =
    std::function<std::optional<std::pair<QString, RecordScope>>(const QString& proposed, bool passSelected)>;

// AskSaveName with the choice of records below the file name. Without
// `seam`, a test's plain `nameSeam` stands in for the dialog and all
// records go.
std::optional<std::pair<QString, RecordScope>> AskSaveNameAndScope(const ScopedSaveAsDialog& seam,
                                                                   const SaveAsDialog& nameSeam, QWidget* parent,
                                                                   WindowSettings& settings, const QString& dialog,
                                                                   const QString& proposed, bool passSelected);

}  // namespace orva::ui
