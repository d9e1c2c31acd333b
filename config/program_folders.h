#pragma once

#include <string>

#include "base/status.h"
#include "config/conf_ini.h"

namespace orva {

// Where both programs find conf.ini and put the files nobody named. A
// portable copy keeps everything beside its executable; an installed
// program uses the user's XDG folders, so that rebuilding or reinstalling
// never takes received telemetry with it. Folders returned end with "/".

// The folder of the running program's executable, empty when unknown.
std::string ExecutableFolder();

// A portable copy: a conf.ini beside the executable, in a folder outside
// /usr (an installed program run as root could write there, and must not).
bool IsPortableCopy(const std::string& executableFolder);

// $XDG_CONFIG_HOME/orva-decoder/, by default ~/.config/orva-decoder/.
std::string UserConfigFolder();
// $XDG_DATA_HOME/orva-decoder/, by default ~/.local/share/orva-decoder/.
std::string UserDataFolder();

// conf.ini beside the executable, else in UserConfigFolder(); empty when
// there is neither.
std::string FindConfIni(const std::string& executableFolder);

// Where the day's KISS logs go: LOG_DIR from conf.ini, else beside a
// portable copy, else UserDataFolder().
std::string DayLogFolder(const std::string& executableFolder, const ConfIni& conf);

// Makes `folder` and the folders above it when missing; a failure about
// `folder` when it cannot.
Status MakeFolder(const std::string& folder);

}  // namespace orva
