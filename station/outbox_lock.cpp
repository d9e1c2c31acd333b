/*
 * Holds an exclusive, non-blocking flock on the outbox's lock file for the object's lifetime; the
 * destructor closes the descriptor, which lets the lock go. Take makes the outbox folder when it
 * is missing. Exists only checks that the file is there, without locking it.
 */
#include "station/outbox_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace orva {
namespace {

std::string LockPath(const std::string& folder) { return (std::filesystem::path(folder) / "outbox" / "lock").string(); }

}  // namespace

OutboxLock::~OutboxLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool OutboxLock::Exists(const std::string& folder) { return ::access(LockPath(folder).c_str(), F_OK) == 0; }

Status OutboxLock::Take(const std::string& folder)
{
    const std::string path = LockPath(folder);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return Status::Failure(error.message(), path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Status::Failure(std::strerror(errno), path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        ::close(fd);
        // Only EWOULDBLOCK is reported as another receiver; any other error passes on its system
        // message.
        return Status::Failure(cause == EWOULDBLOCK ? "in use by another receiver" : std::strerror(cause), path);
    }
    fd_ = fd;
    return {};
}

}  // namespace orva
