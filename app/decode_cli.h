#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/decode_options.h"

namespace orva {

// orva-decode on files: the parsed arguments in, the exit status out. 0
// success; 1 an input, an output or the limits file failed; 2 usage error;
// 3 a record beyond a red limit (--check). Progress goes to `err` only when
// `showProgress` is set.
int RunDecodeCli(const ParsedOptions& parsed, std::ostream& out, std::ostream& err, bool showProgress);

// The same from the arguments after the program name.
int RunDecodeCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool showProgress);

}  // namespace orva
