#include "app/startup_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orva::app {
namespace {

QString XdgFolder(QStandardPaths::StandardLocation location)
{
    // GenericXxxLocation is $XDG_XXX_HOME itself; we add our own folder.
    return QStandardPaths::writableLocation(location) + "/orva-decoder";
}

}  // namespace

StartupPaths FindStartupPaths(const QString& executableFolder, const QString& explicitConfig,
                              const QString& explicitLimits)
{
    StartupPaths paths;
    const QString beside = QDir(executableFolder).filePath("conf.ini");
    const QString xdg = XdgFolder(QStandardPaths::GenericConfigLocation) + "/conf.ini";
    if (!explicitConfig.isEmpty())
        paths.confIni = explicitConfig;
    else if (QFileInfo::exists(beside))
        paths.confIni = beside;
    else if (QFileInfo::exists(xdg))
        paths.confIni = xdg;

    QStringList limitsFolders;
    if (!paths.confIni.isEmpty())
        limitsFolders << QFileInfo(paths.confIni).absolutePath();
    limitsFolders << executableFolder << XdgFolder(QStandardPaths::GenericConfigLocation);
    if (!explicitLimits.isEmpty())
        paths.limitsIni = explicitLimits;
    else
        for (const QString& folder : limitsFolders)
            if (QFileInfo::exists(QDir(folder).filePath("limits.ini"))) {
                paths.limitsIni = QDir(folder).filePath("limits.ini");
                break;
            }

    if (QFileInfo(executableFolder).isWritable()) {
        paths.dataFolder = executableFolder + "/";
    } else {
        const QString data = XdgFolder(QStandardPaths::GenericDataLocation);
        QDir().mkpath(data);
        paths.dataFolder = data + "/";
    }
    return paths;
}

}  // namespace orva::app
