#include "export/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "export/temporary_files.h"

namespace orva {
namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Permissions a plain new file would get under the current umask.
mode_t DefaultFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a write to `path` lands in: symbolic links are followed, so
// that the link itself stays a link. A dangling link gives the path it
// points to.
std::string FollowLinks(const std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(current, failure)))
            return current.string();
        fs::path next = fs::read_symlink(current, failure);
        if (failure)
            return current.string();
        current = next.is_relative() ? current.parent_path() / next : next;
    }
    error = std::strerror(ELOOP);
    return {};
}

// Opens `path` for writing and lets `produce` fill it; the reason of a
// failure, or the empty text.
std::string Produce(const std::string& path, const std::function<void(std::ostream&)>& produce)
{
    try {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        errno = 0;
        produce(out);
        out.flush();
        if (out)
            out.close();
        if (!out)
            return errno != 0 ? std::strerror(errno) : "write error";
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path,
                                const std::function<void(std::ostream&)>& produce)
{
    std::string error;
    const std::string target = FollowLinks(path, error);
    if (!error.empty())
        return {error};

    struct stat existing{};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return {"is a directory"};
    // A pipe or a device is not a file to replace: the node must stay.
    if (exists && !S_ISREG(existing.st_mode))
        return {Produce(target, produce)};

    std::string temporary = FolderOf(target) + "/.orva-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return {std::strerror(errno)};
    const int held = HoldTemporaryFile(temporary);
    if (exists) {
        // The new file takes the place of the old one in every respect a
        // reader can see: owner and group where we may set them, and the
        // permissions (a private export stays private).
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0
            && ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
            // Neither could be kept: the new file belongs to us.
        }
        ::fchmod(fd, existing.st_mode & 07777);
    } else {
        ::fchmod(fd, DefaultFileMode());
    }
    ::close(fd);

    error = Produce(temporary, produce);
    if (error.empty() && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = std::strerror(errno);
    if (!error.empty())
        std::remove(temporary.c_str());
    ReleaseTemporaryFile(held);
    return {error};
}

}  // namespace orva
