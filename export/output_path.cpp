#include "export/output_path.h"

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

}  // namespace orva
