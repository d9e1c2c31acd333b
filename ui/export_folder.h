#pragma once

#include <QString>

namespace orva::ui {

// Where an export goes when the operator names no file: beside its input,
// unless that folder belongs to an installed package (under /usr, where
// root could write and must not) or cannot be written; then in
// orva-decoder/ in the documents folder.
struct ExportFolderRule {
    QString systemPrefix = "/usr";
    QString documentsFolder;  // ending with "/"; see DocumentsExportFolder()

    static ExportFolderRule Default();
};

// orva-decoder/ in the desktop's documents folder, ending with "/".
QString DocumentsExportFolder();

struct ExportFolder {
    QString folder;  // ending with "/"
    QString why;  // why not beside the input; empty when it is
};

ExportFolder ChooseExportFolder(const QString& inputFolder, const ExportFolderRule& rule);

}  // namespace orva::ui
