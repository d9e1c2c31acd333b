#pragma once

#include <QString>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace orva::ui {

// The files this run has read, shared by loading, live reception and the
// exports: the exports and screenshots are named after the last input, and
// never written over a file that was read.
struct InputFiles {
    QString lastPath;  // what the exports are named after
    std::vector<std::filesystem::path> read;  // every file read since start
    bool fileOpened = false;  // an open command read files in this run

    void AddRead(const std::filesystem::path& path)
    {
        if (std::find(read.begin(), read.end(), path) == read.end())
            read.push_back(path);
    }
};

}  // namespace orva::ui
