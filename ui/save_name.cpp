/*
 * Asks the operator for a file name to save under. The dialog starts in the folder last remembered
 * for the named dialog, and the chosen file's folder is remembered afterwards. AskSaveName uses
 * Qt's plain save dialog or a test seam. AskSaveNameAndScope adds a choice of records to a
 * non-native dialog, or falls back to AskSaveName when only the plain seam is given. Both build
 * the start path with StartName, keep folders in WindowSettings and treat an empty name like a
 * cancel.
 */
#include "ui/save_name.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>

#include "ui/window_settings.h"

namespace orva::ui {
namespace {

// Keeps only the file name of `proposed` and puts it in the remembered folder, so "/data/day.csv"
// with "/home/op/exports" remembered gives "/home/op/exports/day.csv"; with nothing remembered,
// `proposed` is returned whole, its own folder included.
QString StartName(WindowSettings& settings, const QString& dialog, const QString& proposed)
{
    const QString folder = settings.folder(dialog);
    return folder.isEmpty() ? proposed : QDir(folder).filePath(QFileInfo(proposed).fileName());
}

// Qt's own file dialog, which has room for one more row: the choice of records.
std::optional<std::pair<QString, RecordScope>> AskInFileDialog(QWidget* parent, const QString& start, bool passSelected)
{
    QFileDialog dialog(parent, "Save as", start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* scope = new QComboBox(&dialog);
    scope->setObjectName("RecordScope");
    for (const char* text : kRecordScopeTexts)
        scope->addItem(text);
    // The combo box's model is a QStandardItemModel, so the "This pass" item, found by the enum's
    // value as its row, can be greyed out; with another model the cast fails and the item stays
    // enabled.
    if (auto* items = qobject_cast<QStandardItemModel*>(scope->model()))
        items->item(static_cast<int>(RecordScope::Pass))->setEnabled(passSelected);
    // If the layout is not a grid the combo box is never placed, and its index stays 0, which is
    // All.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        // Row rowCount() puts the label and box below every row the dialog already has.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel("Records:", &dialog), row, 0);
        grid->addWidget(scope, row, 1);
    }
    // A cancel and an accept with no file both return nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The index is cast straight to RecordScope, which holds only while kRecordScopeTexts stays in
    // the enum's order.
    return std::pair(dialog.selectedFiles().front(), static_cast<RecordScope>(scope->currentIndex()));
}

}  // namespace

std::optional<QString> AskSaveName(const SaveAsDialog& seam, QWidget* parent, WindowSettings& settings,
                                   const QString& dialog, const QString& proposed)
{
    const QString start = StartName(settings, dialog, proposed);
    std::optional<QString> chosen;
    // A seam replaces the dialog entirely; `parent` is not used then.
    if (seam) {
        chosen = seam(start);
    } else {
        const QString name = QFileDialog::getSaveFileName(parent, "Save as", start);
        if (!name.isEmpty())
            chosen = name;
    }
    // Only a non-empty name has its folder remembered; an empty name from either source becomes
    // nothing, so callers see a cancel.
    if (chosen && !chosen->isEmpty())
        settings.SetFolderOf(dialog, *chosen);
    else
        chosen.reset();
    return chosen;
}

std::optional<std::pair<QString, RecordScope>> AskSaveNameAndScope(const ScopedSaveAsDialog& seam,
                                                                   const SaveAsDialog& nameSeam, QWidget* parent,
                                                                   WindowSettings& settings, const QString& dialog,
                                                                   const QString& proposed, bool passSelected)
{
    // Only the plain seam given: the test gets no choice of records and All is returned, with the
    // folder remembered inside AskSaveName.
    if (!seam && nameSeam) {
        const std::optional<QString> name = AskSaveName(nameSeam, parent, settings, dialog, proposed);
        return name ? std::optional(std::pair(*name, RecordScope::All)) : std::nullopt;
    }
    const QString start = StartName(settings, dialog, proposed);
    std::optional<std::pair<QString, RecordScope>> chosen = seam ? seam(start, passSelected)
                                                                 : AskInFileDialog(parent, start, passSelected);
    if (!chosen || chosen->first.isEmpty())
        return std::nullopt;
    settings.SetFolderOf(dialog, chosen->first);
    return chosen;
}

}  // namespace orva::ui
