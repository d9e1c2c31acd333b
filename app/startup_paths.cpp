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

StartupPaths FindStartupPaths(const QString& executableFolder, const QString& explicitConfig)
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
