#include "ui/save_name.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/window_settings.h"

namespace orva::ui {

std::optional<QString> AskSaveName(const SaveAsDialog& seam, QWidget* parent, WindowSettings& settings,
                                   const QString& dialog, const QString& proposed)
{
    const QString folder = settings.folder(dialog);
    const QString start = folder.isEmpty() ? proposed : QDir(folder).filePath(QFileInfo(proposed).fileName());
    std::optional<QString> chosen;
    if (seam) {
        chosen = seam(start);
    } else {
        const QString name = QFileDialog::getSaveFileName(parent, "Save as", start);
        if (!name.isEmpty())
            chosen = name;
    }
    if (chosen && !chosen->isEmpty())
        settings.SetFolderOf(dialog, *chosen);
    else
        chosen.reset();
    return chosen;
}

}  // namespace orva::ui
