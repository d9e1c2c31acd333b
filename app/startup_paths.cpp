/*
 * Works out the files the window reads at start and the folders it writes to, from the options,
 * the executable's folder and conf.ini. FindStartupPaths settles conf.ini first, because the
 * folder of the conf.ini in use is the first place searched for limits.ini. Paths given explicitly
 * are taken without any check.
 */
#include "app/startup_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "config/conf_ini.h"
#include "config/program_folders.h"

namespace orva::app {

StartupPaths FindStartupPaths(const QString& executableFolder, const QString& explicitConfig,
                              const QString& explicitLimits)
{
    StartupPaths paths;
    paths.confIni = !explicitConfig.isEmpty() ? explicitConfig
                                              : QString::fromStdString(FindConfIni(executableFolder.toStdString()));

    QStringList limitsFolders;
    if (!paths.confIni.isEmpty())
        limitsFolders << QFileInfo(paths.confIni).absolutePath();
    limitsFolders << executableFolder << QString::fromStdString(UserConfigFolder());
    if (!explicitLimits.isEmpty())
        paths.limitsIni = explicitLimits;
    else
        for (const QString& folder : limitsFolders)
            if (QFileInfo::exists(QDir(folder).filePath("limits.ini"))) {
                // The first folder holding a limits.ini wins: conf.ini's folder, then the
                // executable's, then the user config folder.
                paths.limitsIni = QDir(folder).filePath("limits.ini");
                break;
            }
    return paths;
}

OutputFolders ChooseOutputFolders(const QString& executableFolder, const ConfIni& conf)
{
    const std::string executable = executableFolder.toStdString();
    OutputFolders folders;
    folders.dayLogs = QString::fromStdString(DayLogFolder(executable, conf));
    // IMAGE_PATH is used as written, with no "/" added, since it may be a prefix of names rather
    // than a folder.
    if (conf.imagePath)
        folders.pictures = QString::fromStdString(*conf.imagePath);
    else if (IsPortableCopy(executable))
        folders.pictures = QDir::cleanPath(executableFolder) + "/";
    else
        folders.pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + "/orva-decoder/";
    return folders;
}

}  // namespace orva::app
