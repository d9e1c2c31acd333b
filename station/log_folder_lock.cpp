/*
 * Guards a log folder with an exclusive, non-blocking flock on a file inside it, and writes the
 * holder's pid into that file so that a refused caller can name the holder. Holder reads the pid
 * back without locking. Release empties the file before it closes it, and the destructor calls
 * Release.
 */
#include "station/log_folder_lock.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace orva {

LogFolderLock::~LogFolderLock() { Release(); }

std::string LogFolderLock::LockPath(const std::string& folder)
{
    return (std::filesystem::path(folder) / ".orva-lock").string();
}

std::optional<pid_t> LogFolderLock::Holder(const std::string& folder)
{
    const int fd = ::open(LockPath(folder).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[32] = {};
    // At most 31 bytes are read, so text stays NUL-terminated. A failed or empty read leaves end
    // equal to text, and from_chars then fails on the empty range.
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    pid_t pid = 0;
    const char* end = text + (got > 0 ? got : 0);
    const auto [stop, error] = std::from_chars(text, end, pid);
    // A pid of zero or less, or no digits at all, means no known holder. Trailing text such as the
    // newline Take writes is fine, since only the leading digits are parsed.
    if (error != std::errc{} || pid <= 0 || stop == text)
        return std::nullopt;
    return pid;
}

void LogFolderLock::Release()
{
    if (fd_ < 0)
        return;
    // Emptied first: a pid left behind would name a process that no longer
    // holds anything.
    [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
    ::close(fd_);
    fd_ = -1;
}

Status LogFolderLock::Take(const std::string& folder)
{
    // Taking the folder already held does nothing. Any other folder first lets the old lock go, so
    // one object holds at most one folder.
    if (held() && folder == folder_)
        return {};
    Release();
    refused_ = false;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return Status::Failure(error.message(), folder);
    const std::string path = LockPath(folder);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Status::Failure(std::strerror(errno), path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        // Only EWOULDBLOCK means another holder. Any other flock error leaves refused_ false.
        if (cause != EWOULDBLOCK)
            return Status::Failure(std::strerror(cause), path);
        refused_ = true;
        const std::optional<pid_t> holder = Holder(folder);
        const std::string who = holder ? "process " + std::to_string(*holder) : std::string("another process");
        return Status::Failure("in use by " + who + ", which logs live frames into it", folder);
    }
    // The pid is a courtesy to whoever is refused: a lock without it (a
    // full disk) still locks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) [[maybe_unused]]
        const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    fd_ = fd;
    folder_ = folder;
    return {};
}

}  // namespace orva
