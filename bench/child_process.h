#pragma once

#include <functional>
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

// The same with the program's standard output going into a pipe that
// `read` empties, at whatever pace it likes, until the program closes it.
ChildRun RunChildReading(const std::vector<std::string>& argv, const std::function<void(int fd)>& read);

}  // namespace orva::bench
