#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/decode_cli.h"

namespace orva::test {

// What a run of orva-decode's command line gave, run in this process.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

inline CliResult RunCli(std::vector<std::string> args)
{
    std::ostringstream out, err;
    const int status = RunDecodeCli(args, out, err, false);
    return {status, out.str(), err.str()};
}

}  // namespace orva::test
