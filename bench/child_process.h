#pragma once

#include <string>
#include <vector>

namespace orva::bench {

struct ChildRun {
    int status = -1;
    double seconds = 0;
    long peakKilobytes = 0;  // the child's maximum resident set
};

// Runs a program to its end with extra environment settings, output
// discarded, and reports its wall time and peak memory.
ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

}  // namespace orva::bench
