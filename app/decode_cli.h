#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orva {

// The whole of orva-decode: arguments after the program name in, exit
// status out (0 success, 1 input or output failure, 2 usage error).
// Progress goes to `err` only when `showProgress` is set.
int RunDecodeCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 bool showProgress);

}  // namespace orva
