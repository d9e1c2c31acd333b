#include "sources/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orva {

std::string_view MemoryBytes::Read(std::uint64_t offset, std::size_t length)
{
    if (offset >= bytes_.size())
        return {};
    return bytes_.substr(static_cast<std::size_t>(offset), length);
}

std::unique_ptr<FileBytes> FileBytes::Open(const std::string& path, std::string& error)
{
    // O_NONBLOCK keeps a FIFO from hanging the open; regular files ignore it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        error = std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        error = "is a directory";
    else if (!S_ISREG(info.st_mode))
        error = "not a regular file";
    if (!error.empty()) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileBytes>(new FileBytes(fd, static_cast<std::uint64_t>(info.st_size)));
}

FileBytes::~FileBytes()
{
    ::close(fd_);
}

std::string_view FileBytes::Read(std::uint64_t offset, std::size_t length)
{
    if (offset >= size_)
        return {};
    length = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    // Readers step back and forth within a piece: serve those from memory.
    if (offset >= pieceStart_ && offset + length <= pieceStart_ + piece_.size())
        return std::string_view(piece_).substr(static_cast<std::size_t>(offset - pieceStart_), length);

    piece_.resize(length);
    std::size_t filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(fd_, piece_.data() + filled, length - filled,
                                    static_cast<off_t>(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error_ = std::strerror(errno);
        if (got <= 0) {
            size_ = offset + filled;  // the file ends here for us
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    piece_.resize(filled);
    pieceStart_ = offset;
    return piece_;
}

}  // namespace orva
