#include "export/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

WriteResult WriteFileAtomically(const std::string& path,
                                const std::function<void(std::ostream&)>& produce)
{
    struct stat target{};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        return {"is a directory"};

    std::string temporary = FolderOf(path) + "/.orva-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return {std::strerror(errno)};
    ::close(fd);
    ::chmod(temporary.c_str(), DefaultFileMode());

    std::string error;
    try {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        errno = 0;
        produce(out);
        out.flush();
        if (out)
            out.close();
        if (!out)
            error = errno != 0 ? std::strerror(errno) : "write error";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = std::strerror(errno);
    if (!error.empty())
        std::remove(temporary.c_str());
    return {error};
}

}  // namespace orva
