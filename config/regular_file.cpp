/*
 * Wraps POSIX open, fstat and pread for reading files. OpenRegularFile returns a FileDescriptor
 * that owns the descriptor, together with the size at open. ReadAt then reads at explicit offsets,
 * so no file position is shared, and callers loop over it until it returns a short read.
 */
#include "config/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orva {

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Guards against self-move, which would otherwise close the descriptor and then keep it.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Result<OpenedFile> OpenRegularFile(const std::string& path)
{
    OpenedFile opened;
    // O_NONBLOCK keeps a FIFO from hanging the open; regular files ignore it.
    opened.file = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    // errno comes from open when it failed and from fstat otherwise. On any refusal, `opened` goes
    // out of scope and its FileDescriptor closes what was opened.
    if (opened.file.get() < 0 || ::fstat(opened.file.get(), &info) != 0)
        return Status::Failure(std::strerror(errno), path);
    if (S_ISDIR(info.st_mode))
        return Status::Failure("is a directory", path);
    if (!S_ISREG(info.st_mode))
        return Status::Failure("not a regular file", path);
    opened.size = static_cast<std::uint64_t>(info.st_size);
    return opened;
}

std::size_t ReadAt(int fd, std::uint64_t offset, char* into, std::size_t length, Status& failure)
{
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(fd, into + filled, length - filled, static_cast<off_t>(offset + filled));
        // An interrupted pread is retried; a zero read means the end of the file and stops the
        // loop without a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = Status::Failure(std::strerror(errno));
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

}  // namespace orva
