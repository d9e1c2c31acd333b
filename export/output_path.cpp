#include "export/output_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace orva {

std::string OutputPathFor(const std::string& inputPath, const std::string& suffix)
{
    const std::size_t nameStart = inputPath.rfind('/') == std::string::npos ? 0 : inputPath.rfind('/') + 1;
    const std::size_t dot = inputPath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return inputPath + suffix;
    return inputPath.substr(0, dot) + suffix;
}

namespace {

// The path a file is reached by, whether or not it exists yet: absolute,
// without "." and "..", and with every symbolic link along it followed, a
// dangling one too (writing through it creates its target). ".." steps
// back from where a link led, as the system does.
std::filesystem::path ResolvedPath(const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path absolute = fs::absolute(text, error);
    if (error)
        return fs::path(text).lexically_normal();
    const fs::path parts = absolute.relative_path();
    std::vector<fs::path> rest(parts.begin(), parts.end());
    std::reverse(rest.begin(), rest.end());  // the next part is at the back
    fs::path resolved = absolute.root_path();
    int links = 0;  // a loop of links ends where the system gives up too
    while (!rest.empty()) {
        const fs::path part = std::move(rest.back());
        rest.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path candidate = resolved / part;
        if (links < 40 && fs::is_symlink(fs::symlink_status(candidate, error))) {
            const fs::path target = fs::read_symlink(candidate, error);
            if (!error) {
                ++links;
                if (target.is_absolute())
                    resolved = target.root_path();
                const fs::path relative = target.relative_path();
                const std::vector<fs::path> more(relative.begin(), relative.end());
                rest.insert(rest.end(), more.rbegin(), more.rend());
                continue;
            }
        }
        resolved = candidate;
    }
    return resolved;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;  // the same device and inode, hard links too
    return ResolvedPath(a) == ResolvedPath(b);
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
