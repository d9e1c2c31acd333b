#include "export/output_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace orva {

std::string OutputPathFor(const std::string& inputPath, const std::string& suffix)
{
    const std::size_t nameStart = inputPath.rfind('/') == std::string::npos ? 0 : inputPath.rfind('/') + 1;
    const std::size_t dot = inputPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return inputPath + suffix;
    return inputPath.substr(0, dot) + suffix;
}

bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;
    const fs::path left = fs::weakly_canonical(a, error);
    if (error)
        return false;
    const fs::path right = fs::weakly_canonical(b, error);
    return !error && left == right;
}

ExportName ExportNameAvoiding(const std::string& inputPath, const std::string& suffix,
                              const std::vector<std::string>& loadedFiles)
{
    auto loadedAs = [&loadedFiles](const std::string& path) {
        return std::find_if(loadedFiles.begin(), loadedFiles.end(),
                            [&path](const std::string& loaded) { return SameFile(path, loaded); });
    };
    ExportName name{OutputPathFor(inputPath, suffix), {}};
    const auto hit = loadedAs(name.path);
    if (hit == loadedFiles.end())
        return name;
    name.keptInput = *hit;
    // Every loaded file can block at most one candidate, so this ends.
    for (std::size_t attempt = 1;; ++attempt) {
        const std::string marker = attempt == 1 ? "_decoded" : "_decoded_" + std::to_string(attempt);
        name.path = OutputPathFor(inputPath, marker + suffix);
        if (loadedAs(name.path) == loadedFiles.end())
            return name;
    }
}

}  // namespace orva
