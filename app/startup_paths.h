#pragma once

#include <QString>

namespace orva {
struct ConfIni;
}

namespace orva::app {

// The files the window reads at start.
struct StartupPaths {
    QString confIni;  // empty when there is none to read
    QString limitsIni;  // limits.ini beside the conf.ini in use, or given; empty when none
};

// `explicitConfig` (from --config) wins; then conf.ini beside the
// executable; then $XDG_CONFIG_HOME/orva-decoder/conf.ini.
// limits.ini: `explicitLimits` (from --limits) wins; else the one in the
// folder of the conf.ini in use, else beside the executable, else in
// $XDG_CONFIG_HOME/orva-decoder.
StartupPaths FindStartupPaths(const QString& executableFolder, const QString& explicitConfig,
                              const QString& explicitLimits = {});

// Where the window writes files nobody named. Neither folder is made here:
// the first file written into it makes it.
struct OutputFolders {
    QString dayLogs;  // the day's KISS logs of live reception; ends with "/"
    QString pictures;  // screenshots, and exports made before any input: a folder
                       // ending with "/", or IMAGE_PATH as written (a prefix of names)
};

// Day's logs: LOG_DIR, else beside a portable copy (conf.ini beside the
// executable, outside /usr), else $XDG_DATA_HOME/orva-decoder/ (the rule
// orva-decode follows too). Pictures: IMAGE_PATH, else beside a portable
// copy, else orva-decoder/ in the desktop's pictures folder.
OutputFolders ChooseOutputFolders(const QString& executableFolder, const ConfIni& conf);

}  // namespace orva::app
