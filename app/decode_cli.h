#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/decode_options.h"

namespace orva {

// orva-decode on files: the parsed arguments in, the exit status out. 0
// success; 1 an input, an output or the limits file failed; 2 usage error;
// 3 a record beyond a red limit (--check). Progress goes to `err` only when
// `showProgress` is set.
// `sendInflux` sends the run's points for --influx (a file of line
// protocol) and gives the exit status of that; without it --influx is a
// usage error.
using InfluxSender = std::function<int(const InfluxTarget& target, const std::string& pointsPath, std::ostream& err)>;
int RunDecodeCli(const ParsedOptions& parsed, std::ostream& out, std::ostream& err, bool showProgress,
                 const InfluxSender& sendInflux = {});

// The same from the arguments after the program name.
int RunDecodeCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace orva
