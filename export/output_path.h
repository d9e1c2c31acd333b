#pragma once

#include <string>
#include <vector>

namespace orva {

// The export name for an input: the input's path with the extension of its
// file name (from its last ".") replaced by `suffix`; a file name without
// "." gets the suffix appended. Folders are never changed.
// "/logs/day1.kss" with ".csv" gives "/logs/day1.csv", with "_mag.csv"
// "/logs/day1_mag.csv".
std::string OutputPathFor(const std::string& inputPath, const std::string& suffix);

// True when both paths name the same file: the same device and inode, or,
// when either does not exist yet, the same absolute path once "." and ".."
// are gone and every symbolic link along it is followed (a dangling one to
// where it points). "X", "./X", "sub/../X" and a link to X are all X.
bool SameFile(const std::string& a, const std::string& b);

struct ExportName {
    std::string path;
    std::string keptInput;  // the loaded file the plain name would have hit, or empty
};

// The export name for an input that is none of the loaded files: the plain
// name, else "_decoded" before the suffix, else "_decoded_2", "_decoded_3"
// and so on, so that an export never writes over a file that was read.
ExportName ExportNameAvoiding(const std::string& inputPath, const std::string& suffix,
                              const std::vector<std::string>& loadedFiles);

}  // namespace orva
