#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace orva {

// The UTC day a file's name starts with, "YYYY-MM-DD" as our day's logs
// (2026-12-12_orva.kss) and an archive's day files (2026-12-12_satnogs.csv)
// are named; nothing for any other name.
std::optional<std::string> DayOfFileName(std::string_view path);

struct InputPaths {
    std::vector<std::string> files;  // in the order they are read
    std::vector<Status> failures;  // folders that could not be listed, about their paths
    std::vector<std::string> emptyFolders;  // folders without a file to read
};

// The files a run reads. A folder stands for its *.csv and *.kss files
// (either in any case), not those in folders below it and not hidden ones:
// a name starting with "." is a fetcher's temporary or state file. Then the
// files named by a day are read day by day (a day's files one after the
// other, in the order they came), in the places such files held; a file
// without a day in its name keeps its place. Reading a day's files
// together is what lets the same beacon from our log and from an archive
// become one record without holding more than a day.
InputPaths ExpandInputs(const std::vector<std::string>& inputs);

}  // namespace orva
