#pragma once

#include <QString>

namespace orva::app {

// Where the program finds conf.ini and writes its own files. A program
// installed in a folder its user cannot write keeps those files in the
// user's XDG folders instead.
struct StartupPaths {
    QString confIni;     // empty when there is none to read
    QString limitsIni;   // limits.ini beside the conf.ini in use, or given; empty when none
    QString dataFolder;  // default screenshot folder and day logs, ends with "/"
};

// `explicitConfig` (from --config) wins; then conf.ini beside the
// executable; then $XDG_CONFIG_HOME/orva-decoder/conf.ini.
// limits.ini: `explicitLimits` (from --limits) wins; else the one in the
// folder of the conf.ini in use, else beside the executable, else in
// $XDG_CONFIG_HOME/orva-decoder.
StartupPaths FindStartupPaths(const QString& executableFolder, const QString& explicitConfig,
                              const QString& explicitLimits = {});

}  // namespace orva::app
