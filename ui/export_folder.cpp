/*
 * Decides where an export goes when the operator names no file: beside the input, unless that
 * folder lies under the system prefix or cannot be written; in those cases it goes to the
 * documents folder, with the reason.
 */
#include "ui/export_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orva::ui {
namespace {

QString WithSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + "/"; }

bool IsUnder(const QString& folder, const QString& prefix)
{
    // Where the folder really is: a link from elsewhere into /usr is /usr.
    const QString real = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned absolute path is
    // used in its place. "/usr/share/x" is under "/usr", but "/usrlocal" is not, because the
    // prefix is matched with a trailing slash.
    const QString where = real.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : real;
    const QString top = QDir::cleanPath(prefix);
    return where == top || where.startsWith(WithSlash(top));
}

}  // namespace

QString DocumentsExportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/orva-decoder/";
}

ExportFolderRule ExportFolderRule::Default() { return {"/usr", DocumentsExportFolder()}; }

ExportFolder ChooseExportFolder(const QString& inputFolder, const ExportFolderRule& rule)
{
    const QString beside = WithSlash(inputFolder);
    if (IsUnder(inputFolder, rule.systemPrefix))
        return {rule.documentsFolder, beside + " belongs to an installed program"};
    const QFileInfo folder(inputFolder);
    if (!folder.isDir() || !folder.isWritable())
        return {rule.documentsFolder, beside + " cannot be written"};
    return {beside, {}};
}

}  // namespace orva::ui
